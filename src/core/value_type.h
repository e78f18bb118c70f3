#pragma once

// How a parameter's value is kept, shown and edited: the Type attribute of its element.
enum class ValueType {
    Group = 0,         // a heading row without a value (also any code not listed here)
    Flag = 1,          // "0" or "1", shown as a check box
    Choice = 2,        // one of the Items, stored as its text
    Number = 3,        // a number in stored units, shown times the row's display factor
    Text = 4,          // free text
    IndexedChoice = 5, // one of the Items, stored as its index
    Date = 6,
    Time = 7,
};

namespace ValueTypes {

// The type of an element's Type code; Group for anything but 1..7.
constexpr ValueType fromCode(int code) {
    return code >= 1 && code <= 7 ? static_cast<ValueType>(code) : ValueType::Group;
}
constexpr int code(ValueType type) {
    return static_cast<int>(type);
}
constexpr bool hasValue(ValueType type) {
    return type != ValueType::Group;
}
constexpr bool isChoice(ValueType type) {
    return type == ValueType::Choice || type == ValueType::IndexedChoice;
}

} // namespace ValueTypes
