/*
 * Turns a record into a flat run of bytes and back. Both directions walk the same field list and
 * switch on the field's kind, so the list order is itself the byte layout: no names, tags or
 * offsets are stored. Reordering, inserting or retyping a field therefore changes the format, and
 * data written earlier no longer lines up. A new kind needs a matching case in both switches.
 */
#include "config/ReflectionUtil.h"

namespace {

template <class T, class Pop>
void ReadInto(T& field, Pop&& pop) {
    // The value is popped before the field is touched, so if the pop throws, the field keeps its
    // old content.
    auto value = pop();
    if (value)
        field = std::move(*value);
    else
        field.clear();
}

} // namespace

// The cursor moves on with each supported field, so one wrong width shifts everything after it.
// When a pop throws, the fields before it are already overwritten and the record is left half
// filled.
void ReflectionUtil::Deserialize(ConfigureBaseStruct& obj, BitConverterEx& c) {
    for (const FieldInfo& f : obj.GetType().Fields()) {
        switch (f.kind) {
        case FieldKind::Byte:
            f.Ref<uint8_t>(obj) = c.PopByte();
            break;
        case FieldKind::Bool:
            f.Ref<bool>(obj) = c.PopBoolean();
            break;
        case FieldKind::Short:
            f.Ref<int16_t>(obj) = c.PopShort();
            break;
        case FieldKind::Int:
            f.Ref<int32_t>(obj) = c.PopInteger();
            break;
        case FieldKind::Long:
            f.Ref<int64_t>(obj) = c.PopLong();
            break;
        case FieldKind::Float:
            f.Ref<float>(obj) = c.PopFloat();
            break;
        case FieldKind::Double:
            f.Ref<double>(obj) = c.PopDouble();
            break;
        case FieldKind::String:
            c.PopStringTo(f.Ref<std::string>(obj));
            break;
        case FieldKind::Enum:
            // Enumerations travel as one byte, and the byte is cast without a check that it names
            // a declared value.
            f.setEnum(f.address(obj), c.PopByte());
            break;
        case FieldKind::StringArray: {
            auto& field = f.Ref<std::vector<std::string>>(obj);
            // Cleared first because the loop below appends; a reused record would otherwise keep
            // its old strings.
            field.clear();
            // An absent element becomes an empty string instead of being dropped, so positions
            // hold: "a", absent, "b" gives three entries with "" in the middle.
            if (auto values = c.PopStringArray())
                for (auto& v : *values)
                    field.push_back(v ? std::move(*v) : std::string());
            break;
        }
        case FieldKind::ByteArray:
            ReadInto(f.Ref<ByteArray>(obj), [&] { return c.PopByteArray(); });
            break;
        case FieldKind::IntArray:
            ReadInto(f.Ref<std::vector<int32_t>>(obj), [&] { return c.PopIntegerArray(); });
            break;
        case FieldKind::BoolArray:
            ReadInto(f.Ref<std::vector<bool>>(obj), [&] { return c.PopBooleanArray(); });
            break;
        // Consumes no bytes, just as writing emits none, which keeps both sides aligned.
        case FieldKind::Unsupported:
            break;
        }
    }
}

// The static type of each reference picks the overload, and with it the encoding.
void ReflectionUtil::SerializeTo(const ConfigureBaseStruct& obj, ByteArray& out) {
    using C = BitConverterEx;
    for (const FieldInfo& f : obj.GetType().Fields()) {
        switch (f.kind) {
        case FieldKind::Byte:
            C::Append(out, f.Ref<uint8_t>(obj));
            break;
        case FieldKind::Bool:
            C::Append(out, f.Ref<bool>(obj));
            break;
        case FieldKind::Short:
            C::Append(out, f.Ref<int16_t>(obj));
            break;
        case FieldKind::Int:
            C::Append(out, f.Ref<int32_t>(obj));
            break;
        case FieldKind::Long:
            C::Append(out, f.Ref<int64_t>(obj));
            break;
        case FieldKind::Float:
            C::Append(out, f.Ref<float>(obj));
            break;
        case FieldKind::Double:
            C::Append(out, f.Ref<double>(obj));
            break;
        case FieldKind::String:
            C::Append(out, std::string_view(f.Ref<std::string>(obj)));
            break;
        case FieldKind::Enum:
            // Narrowed to one byte by the getter: an enumerator of 300 would be written as 44.
            C::Append(out, f.getEnum(f.constAddress(obj)));
            break;
        case FieldKind::StringArray: {
            const auto& values = f.Ref<std::vector<std::string>>(obj);
            // The count goes first so that the reader knows how many elements follow.
            C::AppendCount(out, values.size());
            for (const auto& v : values)
                C::Append(out, std::string_view(v));
            break;
        }
        case FieldKind::ByteArray:
            C::AppendByteArray(out, f.Ref<ByteArray>(obj));
            break;
        case FieldKind::IntArray: {
            const auto& values = f.Ref<std::vector<int32_t>>(obj);
            C::AppendCount(out, values.size());
            for (int32_t v : values)
                C::Append(out, v);
            break;
        }
        case FieldKind::BoolArray: {
            const auto& values = f.Ref<std::vector<bool>>(obj);
            C::AppendCount(out, values.size());
            // Copying into a plain bool matters, since vector<bool> yields proxy objects rather
            // than bools.
            for (bool v : values)
                C::Append(out, v);
            break;
        }
        case FieldKind::Unsupported:
            break;
        }
    }
}

ByteArray ReflectionUtil::Serialize(const ConfigureBaseStruct& obj) {
    ByteArray out;
    SerializeTo(obj, out);
    return out;
}

// Inherited fields come first, so a base's key wins over one declared lower down. The pointer
// refers into the type's own list and is valid as long as that type.
const FieldInfo* ReflectionUtil::FindPrimeKey(const RecordType& type) {
    for (const FieldInfo& f : type.Fields())
        if (f.primeKey) return &f;
    return nullptr;
}
