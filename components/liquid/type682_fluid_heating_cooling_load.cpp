// Fluid heating and cooling load: imposes a heat rate on a stream of constant specific heat, a
// positive rate heating it and a negative one cooling it, T_o = T_i + Q / (m c). Given five inputs
// the outlet is held between a lowest and a highest temperature, and the part of the request the
// limits refuse is reported as unmet heating or unmet cooling; given three inputs there are no
// limits and the net heat added is reported. The unit's form is the number of inputs the model
// gives it, asked again at every call.
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"specific_heat", "DM1", "Specific heat of the fluid (kJ/(kg K))"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"flow", "MF1", "Flow rate"},
    {"heat_rate", "PW1", "Heat rate imposed: positive heats, negative cools"},
    {"minimum_outlet_temperature", "TE1",
     "Lowest allowed outlet temperature (only when the unit is given five inputs)"},
    {"maximum_outlet_temperature", "TE1",
     "Highest allowed outlet temperature (only when the unit is given five inputs)"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"flow", "MF1", "Flow rate"},
    // One name for both forms: what the output holds differs between them.
    {"heat_removed_or_net_added", "PW1",
     "Heat removed from the fluid (five inputs); net heat added (three inputs)"},
    {"heat_added", "PW1", "Heat added to the fluid (five inputs; 0 with three)"},
    {"unmet_cooling", "PW1", "Cooling the lower limit refused (five inputs; 0 with three)"},
    {"unmet_heating", "PW1", "Heating the upper limit refused (five inputs; 0 with three)"},
};

constexpr const char* kBadSpecificHeat = "The specific heat of the fluid must be greater than 0.";
constexpr const char* kNegativeFlow = "The inlet flow rate is negative.";

constexpr int kLimitedForm = 5;
constexpr int kPlainForm = 3;
constexpr double kNoLimit_C = 9.99e20;
}  // namespace

extern const VornaxDescriptor kType682 = {
    682,
    "liquid",
    "Fluid heating and cooling load",
    "Heats or cools a fluid stream by a given rate, optionally within outlet temperature limits, "
    "reporting the heating or cooling the limits refuse.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// The limits applied so that a temperature that is not a number stays one, instead of becoming
// the limit (or the 9.99E20 of the unlimited form).
double atMost(double limit, double t) {
  return t > limit ? limit : t;
}
double atLeast(double limit, double t) {
  return t < limit ? limit : t;
}

bool limitedForm() {
  return suppliedInputCount() == kLimitedForm;
}

struct Type682 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double specificHeat = 0.0;
  double inlet_C = 0.0;
  double flow_kgh = 0.0;
  double heat_kJh = 0.0;
  double minimum_C = -kNoLimit_C;
  double maximum_C = kNoLimit_C;

  // The inputs are declared first, sized by what the model gives.
  void declare() {
    const int inputs = limitedForm() ? kLimitedForm : kPlainForm;
    const int derivatives = 0;
    const int outputs = variableCount(kType682.outputs);
    const int parameters = variableCount(kType682.parameters);
    const int iterationMode = 1;
    const int staticValues = 0;
    const int dynamicValues = 0;
    SETNUMBEROFINPUTS(&inputs);
    SETNUMBEROFPARAMETERS(&parameters);
    SETNUMBEROFDERIVATIVES(&derivatives);
    SETNUMBEROFOUTPUTS(&outputs);
    SETITERATIONMODE(&iterationMode);
    SETNUMBERSTOREDVARIABLES(&staticValues, &dynamicValues);
    for (int i = 1; i <= inputs; ++i) declareInputUnit(i, kInputs[i - 1].unit);
    declareOutputUnits(kType682.outputs);
  }

  void readParameters() { specificHeat = parameter(1); }

  void startTime() {
    readParameters();
    if (specificHeat <= 0.0) badParameter(1, kBadSpecificHeat);
    setOutput(1, input(1));
    for (int i = 2; i <= 6; ++i) setOutput(i, 0.0);
  }

  void readInputs() {
    inlet_C = input(1);
    flow_kgh = input(2);
    heat_kJh = input(3);
    if (limitedForm()) {
      minimum_C = input(4);
      maximum_C = input(5);
    } else {
      minimum_C = -kNoLimit_C;
      maximum_C = kNoLimit_C;
    }
  }

  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
  }

  void compute() {
    double outlet_C = inlet_C;
    double added = 0.0;
    double removed = 0.0;
    double unmetCooling = 0.0;
    double unmetHeating = 0.0;
    const bool flows = flow_kgh > 0.0;
    if (!flows) {
      if (heat_kJh > 0.0) {
        unmetHeating = heat_kJh;
      } else {
        unmetCooling = -heat_kJh;
      }
    } else if (heat_kJh > 0.0) {
      if (inlet_C >= maximum_C) {
        unmetHeating = heat_kJh;
      } else {
        outlet_C = atMost(maximum_C, inlet_C + heat_kJh / flow_kgh / specificHeat);
        added = flow_kgh * specificHeat * (outlet_C - inlet_C);
        unmetHeating = heat_kJh - added;
      }
    } else if (inlet_C <= minimum_C) {
      unmetCooling = -heat_kJh;
    } else {
      outlet_C = atLeast(minimum_C, inlet_C + heat_kJh / flow_kgh / specificHeat);
      removed = flow_kgh * specificHeat * (inlet_C - outlet_C);
      unmetCooling = -heat_kJh - removed;
    }
    setOutput(1, outlet_C);
    setOutput(2, flows ? flow_kgh : 0.0);
    if (limitedForm()) {
      setOutput(3, removed);
      setOutput(4, added);
      setOutput(5, unmetCooling);
      setOutput(6, unmetHeating);
    } else {
      setOutput(3, added - removed);
      for (int i = 4; i <= 6; ++i) setOutput(i, 0.0);
    }
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(682, vx::components::Type682)
