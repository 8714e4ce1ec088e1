// Writes the page's contract with the program (page_contract.h) as JavaScript on standard
// output: run at build time, its output is the first of the page's scripts.
#include <cstdio>
#include <span>
#include <string>

#include "web/page_contract.h"

namespace {

using web::contract::Named;

std::string Members(std::span<const Named> values) {
  std::string text;
  for (const Named& value : values)
    text += "  " + std::string(value.name) + ": " + std::to_string(value.value) + ",\n";
  return text;
}

}  // namespace

int main() {
  using namespace web::contract;
  std::string actions;
  for (std::size_t i = 0; i < kMouseActions.size(); ++i)
    actions += "  " + std::string(kMouseActions[i].name) + ": " + std::to_string(i) + ",\n";
  std::string script =
      "// Generated from src/web/page_contract.h at build time: the page's contract with the "
      "program.\n"
      "const KeyFlags = Object.freeze({\n" +
      Members(kKeyFlags) + "});\nconst MouseActions = Object.freeze({\n" + actions +
      "});\nconst Geometry = Object.freeze({\n" + Members(kGeometry) +
      "});\nconst FileErrors = Object.freeze({\n" + Members(kFileErrors) + "});\n";
  return std::fputs(script.c_str(), stdout) >= 0 ? 0 : 1;
}
