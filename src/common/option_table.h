// Command lines read against a table of options, for every program of the project: "--name
// VALUE" and "--name=VALUE", a short alias such as "-o FILE", and flags that take no value.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

template <typename Options>
struct OptionRow {
  std::string_view name;   // "--output"
  std::string_view alias;  // "-o", or empty
  bool takesValue;
  // Stores the value (empty for a flag) in the options, or sets error to say what is wrong.
  void (*apply)(Options& options, std::string_view value, std::string& error);
};

// Reads the option at arguments[i], which starts with "-", and its value, leaving i on the last
// argument it used. error says so when the option is unknown, or its value missing or unwanted.
template <typename Options>
void ReadOption(std::span<const std::string_view> arguments, std::size_t& i,
                std::span<const OptionRow<Options>> table, Options& options, std::string& error) {
  std::string_view name = arguments[i];
  std::optional<std::string_view> value;
  if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
    value = name.substr(equals + 1);
    name = name.substr(0, equals);
  }
  const auto option = std::find_if(table.begin(), table.end(), [name](const auto& row) {
    return row.name == name || (!row.alias.empty() && row.alias == name);
  });
  if (option == table.end()) {
    error = "unknown option " + std::string(name);
  } else if (option->takesValue && !value && i + 1 == arguments.size()) {
    error = std::string(name) + " needs a value";
  } else if (!option->takesValue && value) {
    error = std::string(name) + " takes no value";
  } else {
    if (option->takesValue && !value) value = arguments[++i];
    option->apply(options, value.value_or(""), error);
  }
}

}  // namespace cli
