// Table-driven conversion between a JSON object and a fixed-layout record:
// each row names a key and the record field it fills. Reading keeps only the
// bits the field holds; a missing member or one of the wrong type reads as 0.
#pragma once

#include "profile/json_helpers.h"

#include <cstdint>
#include <span>
#include <variant>

namespace kx::json {

enum class FieldKind {
    Integer, // read and written as an integer
    Flag,    // read as a boolean (any non-zero number is true), written as 0 or 1
};

template <class Record> struct Field {
    const char* key;
    std::variant<std::uint8_t Record::*, std::uint16_t Record::*, std::int32_t Record::*> member;
    FieldKind kind = FieldKind::Integer;
};

template <class Record>
void ReadFields(const Json::Value& object, Record& record, std::span<const Field<Record>> fields) {
    for (const Field<Record>& field : fields) {
        const Json::Value& value = Member(object, field.key);
        std::int64_t number =
            field.kind == FieldKind::Flag ? (ToBool(value) ? 1 : 0) : ToInt(value);
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(record.*member)>;
                record.*member = static_cast<T>(number);
            },
            field.member);
    }
}

template <class Record>
void WriteFields(Json::Value& object, const Record& record, std::span<const Field<Record>> fields) {
    for (const Field<Record>& field : fields) {
        std::int64_t number =
            std::visit([&](auto member) -> std::int64_t { return record.*member; }, field.member);
        if (field.kind == FieldKind::Flag) {
            number = number != 0 ? 1 : 0;
        }
        MemberRef(object, field.key) = Json::Value(static_cast<Json::Int64>(number));
    }
}

} // namespace kx::json
