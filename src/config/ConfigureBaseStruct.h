#pragma once
// The base of every table record. A record reports its actual type so that the
// reader walks the right field sequence.

#include "config/RecordType.h"

class ConfigureBaseStruct {
public:
    virtual ~ConfigureBaseStruct() = default;

    /// The record's actual type.
    virtual const RecordType& GetType() const { return StaticType(); }
    static const RecordType& StaticType();
};
