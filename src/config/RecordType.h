#pragma once
// Run-time description of the table record types: the markers on a type and its
// fields, and each type's field sequence. Every record type lists its fields once,
// with CONFIG_FIELD, and the reader, the writer and the table tool all walk that list.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class ConfigureBaseStruct;

// ---- Markers ----

/// Names a record type's table: `Sheet` is also the file name without ".bytes".
struct ExcelInfo {
    std::string_view Sheet;
    std::string_view WorkBook; ///< the workbook the sheet came from; descriptive only
};

/// Marks the primary-key field (int or string).
struct PrimeKeyAttribute {};

/// The declared element count of an array field; descriptive only.
struct ArraySizeAttribute {
    int Size = 0;
};

// ---- Fields ----

/// How a field is encoded; `Unsupported` fields are skipped by reading and writing.
enum class FieldKind : uint8_t {
    Byte,
    Bool,
    Short,
    Int,
    Long,
    Float,
    Double,
    String,
    Enum,
    StringArray,
    ByteArray,
    IntArray,
    BoolArray,
    Unsupported,
};

template <class M>
constexpr FieldKind FieldKindOf() {
    if constexpr (std::is_same_v<M, uint8_t>)
        return FieldKind::Byte;
    else if constexpr (std::is_same_v<M, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int16_t>)
        return FieldKind::Short;
    else if constexpr (std::is_same_v<M, int32_t>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<M, int64_t>)
        return FieldKind::Long;
    else if constexpr (std::is_same_v<M, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<M, double>)
        return FieldKind::Double;
    else if constexpr (std::is_same_v<M, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_enum_v<M>)
        return FieldKind::Enum;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>)
        return FieldKind::StringArray;
    else if constexpr (std::is_same_v<M, std::vector<uint8_t>>)
        return FieldKind::ByteArray;
    else if constexpr (std::is_same_v<M, std::vector<int32_t>>)
        return FieldKind::IntArray;
    else if constexpr (std::is_same_v<M, std::vector<bool>>)
        return FieldKind::BoolArray;
    else
        return FieldKind::Unsupported;
}

/// One public field of a record type. The member's C++ type matches `kind`
/// (an enumeration is read and written through `getEnum`/`setEnum`).
struct FieldInfo {
    std::string_view name;
    FieldKind kind = FieldKind::Unsupported;
    bool primeKey = false; ///< carries PrimeKeyAttribute
    int arraySize = 0;     ///< ArraySizeAttribute's Size, 0 without the marker
    void* (*address)(ConfigureBaseStruct&) = nullptr;
    const void* (*constAddress)(const ConfigureBaseStruct&) = nullptr;
    uint8_t (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, uint8_t) = nullptr;

    template <class T>
    T& Ref(ConfigureBaseStruct& obj) const {
        return *static_cast<T*>(address(obj));
    }
    template <class T>
    const T& Ref(const ConfigureBaseStruct& obj) const {
        return *static_cast<const T*>(constAddress(obj));
    }
};

namespace detail {
template <class>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};

inline void ApplyAttribute(FieldInfo& f, PrimeKeyAttribute) {
    f.primeKey = true;
}
inline void ApplyAttribute(FieldInfo& f, ArraySizeAttribute a) {
    f.arraySize = a.Size;
}
} // namespace detail

/// Describes the data member `Member` under `name`, with optional markers.
template <auto Member, class... Attributes>
FieldInfo MakeField(std::string_view name, Attributes... attributes) {
    using Traits = detail::MemberOf<decltype(Member)>;
    using C = typename Traits::Class;
    using M = typename Traits::Type;
    FieldInfo f;
    f.name = name;
    f.kind = FieldKindOf<M>();
    f.address = [](ConfigureBaseStruct& obj) -> void* { return &(static_cast<C&>(obj).*Member); };
    f.constAddress = [](const ConfigureBaseStruct& obj) -> const void* {
        return &(static_cast<const C&>(obj).*Member);
    };
    if constexpr (std::is_enum_v<M>) {
        f.getEnum = [](const void* p) { return static_cast<uint8_t>(*static_cast<const M*>(p)); };
        f.setEnum = [](void* p, uint8_t v) { *static_cast<M*>(p) = static_cast<M>(v); };
    }
    (detail::ApplyAttribute(f, attributes), ...);
    return f;
}

/// Lists a field once: its name is taken from the member itself.
#define CONFIG_FIELD(Type, member, ...) MakeField<&Type::member>(#member __VA_OPT__(, ) __VA_ARGS__)

// ---- Types ----

/// A class as the configuration manager sees it: its name, its direct base, its
/// markers, its field sequence and a way to create an empty instance.
class RecordType {
public:
    using Factory = std::shared_ptr<ConfigureBaseStruct> (*)();

    RecordType(std::string_view name, const RecordType* baseType, std::vector<ExcelInfo> excelInfos,
               std::vector<FieldInfo> ownFields, Factory factory);

    std::string_view Name() const { return name_; }
    const RecordType* BaseType() const { return baseType_; }
    /// The first ExcelInfo marker, or nullptr when the type has none.
    const ExcelInfo* GetExcelInfo() const { return excelInfos_.empty() ? nullptr : &excelInfos_.front(); }
    /// The inherited fields followed by the type's own, in declaration order.
    std::span<const FieldInfo> Fields() const { return fields_; }
    /// A new record with default field values; nullptr for a type that cannot be created.
    std::shared_ptr<ConfigureBaseStruct> CreateInstance() const { return factory_ ? factory_() : nullptr; }

    /// Builds the factory of a default-constructible record class.
    template <class T>
    static Factory FactoryOf() {
        return [] { return std::shared_ptr<ConfigureBaseStruct>(std::make_shared<T>()); };
    }

private:
    std::string_view name_;
    const RecordType* baseType_;
    std::vector<ExcelInfo> excelInfos_;
    std::vector<FieldInfo> fields_;
    Factory factory_;
};
