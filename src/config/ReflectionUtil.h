#pragma once
// Reads and writes one table record by walking its type's field sequence and
// encoding each supported field with the primitive encodings.

#include "config/BitConverterEx.h"
#include "config/ConfigureBaseStruct.h"

class ReflectionUtil {
public:
    /// Fills `obj` from the cursor, field by field in the order of its actual type;
    /// an absent string or array reads as an empty one. Throws on short data.
    static void Deserialize(ConfigureBaseStruct& obj, BitConverterEx& converter);

    /// The record's fields in the same encodings, without count or leading key.
    static ByteArray Serialize(const ConfigureBaseStruct& obj);
    /// As Serialize, appending to `out`.
    static void SerializeTo(const ConfigureBaseStruct& obj, ByteArray& out);

    /// The first field of the sequence that carries PrimeKeyAttribute, or nullptr.
    static const FieldInfo* FindPrimeKey(const RecordType& type);
};
