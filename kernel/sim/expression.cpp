// muParser behind the Expression interface. The parser keeps a byte code after the first
// evaluation, so later evaluations read the bound values through pointers and allocate nothing.
#include "kernel/sim/expression.h"

#include <fmt/format.h>
#include <muParser.h>

#include <cmath>
#include <numbers>

#include "kernel/sim/property_functions.h"

namespace vornax::sim {

namespace {
// Letters, digits, '_' and '.': `turbine.power` and `turbine.6` are names, `1.5e3` stays a number
// because numbers are read before names.
constexpr const char* kNameCharacters =
    "0123456789_.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Position of an assignment operator ('=' that is not part of ==, <=, >= or !=), or -1.
int assignmentPosition(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') continue;
    const char before = i > 0 ? text[i - 1] : ' ';
    const char after = i + 1 < text.size() ? text[i + 1] : ' ';
    if (after == '=') {
      ++i;
      continue;
    }
    if (before == '<' || before == '>' || before == '!' || before == '=') continue;
    return static_cast<int>(i);
  }
  return -1;
}

void configure(mu::Parser& parser, PropertyFailure* failure) {
  parser.DefineNameChars(kNameCharacters);
  parser.DefineConst("pi", std::numbers::pi);
  defineProperties(parser, failure);
}

ExpressionError fromParser(const mu::Parser::exception_type& e) {
  return ExpressionError(e.GetMsg(), e.GetPos());
}
}  // namespace

std::string positionText(int position) {
  return position < 0 ? "an unknown place" : fmt::format("character {}", position + 1);
}

struct Expression::Impl {
  mu::Parser parser;
  PropertyFailure failure;
};

Expression::Expression(const std::string& text) : text_(text), impl_(std::make_unique<Impl>()) {
  if (const int at = assignmentPosition(text); at >= 0) {
    throw ExpressionError("'=' assigns; compare with '==' or remove it", at);
  }
  try {
    configure(impl_->parser, &impl_->failure);
    impl_->parser.SetExpr(text);
    for (const auto& [name, value] : impl_->parser.GetUsedVar()) names_.push_back(name);
  } catch (const mu::Parser::exception_type& e) {
    throw fromParser(e);
  }
}

Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

void Expression::bind(const std::string& name, const double* value) {
  try {
    // muParser writes a variable only through '=', which the constructor refused.
    impl_->parser.DefineVar(name, const_cast<double*>(value));
  } catch (const mu::Parser::exception_type& e) {
    throw fromParser(e);
  }
}

double Expression::evaluate() {
  double value = 0.0;
  try {
    value = impl_->parser.Eval();
  } catch (const mu::Parser::exception_type& e) {
    throw fromParser(e);
  }
  if (impl_->failure.failed) [[unlikely]] {
    impl_->failure.failed = false;
    const auto at = text_.find(impl_->failure.function);
    throw ExpressionError(impl_->failure.message,
                          at == std::string::npos ? -1 : static_cast<int>(at));
  }
  return value;
}

}  // namespace vornax::sim
