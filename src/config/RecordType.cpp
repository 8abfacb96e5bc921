/*
 * Flattens a type's inheritance chain into one field list, so walking a record needs no recursion
 * through base types.
 */
#include "config/RecordType.h"

#include "config/ConfigureBaseStruct.h"

RecordType::RecordType(std::string_view name, const RecordType* baseType, std::vector<ExcelInfo> excelInfos,
                       std::vector<FieldInfo> ownFields, Factory factory)
    : name_(name), baseType_(baseType), excelInfos_(std::move(excelInfos)), factory_(factory) {
    // Base fields are copied, so the base must be complete by now.
    if (baseType_) fields_.assign(baseType_->Fields().begin(), baseType_->Fields().end());
    fields_.insert(fields_.end(), ownFields.begin(), ownFields.end());
}

const RecordType& ConfigureBaseStruct::StaticType() {
    static const RecordType type("ConfigureBaseStruct", nullptr, {}, {}, nullptr);
    return type;
}
