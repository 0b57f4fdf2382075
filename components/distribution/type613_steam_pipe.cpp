// Steam pipe: carries a steam or water stream through a pipe that loses heat to its surroundings
// and pressure along its length. The pipe is divided into N equal segments, walked from inlet to
// outlet; each loses the share Δp/N of the pressure drop and the heat
// Q_i = (UA/N)·(T_mean,i − T_amb), UA = U·π·D·L, where the segment's mean fluid temperature is
// found by relaxed successive substitution (factor 0.25, settled within 0.1 K, at most 100 passes;
// a segment that has not settled by then is taken as it stands). With no flow the stream is shown
// at the inlet state, without heat loss or pressure drop.
#include <algorithm>
#include <cmath>

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"diameter", "DM1", "Pipe diameter, m"},
    {"length", "DM1", "Pipe length, m"},
    {"loss_coefficient", "DM1", "Heat loss per unit of pipe surface and per degree, kJ/(h·m²·K)"},
    {"segments", "DM1", "Number of segments, 1 to 75"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"pressure_drop", "PE2", "Pressure drop over the whole pipe, kPa"},
    {"ambient_temperature", "TE1", "Temperature of the surroundings"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"heat_loss", "PW1", "Heat loss of the whole pipe"},
};

constexpr const char* kNegativeDiameter = "The pipe diameter cannot be less than 0.";
constexpr const char* kNegativeLength = "The pipe length cannot be less than 0.";
constexpr const char* kNegativeLossCoefficient = "The pipe loss coefficient cannot be less than 0.";
constexpr const char* kTooFewSegments = "The number of pipe segments cannot be less than 1.";
constexpr const char* kTooManySegments =
    "The number of pipe segments cannot be greater than the maximum allowed.";
constexpr const char* kNegativePressureDrop = "The pressure drop is negative.";
constexpr const char* kDropNotBelowInlet =
    "The pressure drop must be less than the inlet pressure.";

constexpr int kMaxSegments = 75;
constexpr double kPi = 3.141592654;
constexpr double kSegmentTolerance_K = 0.1;
constexpr double kRelaxation = 0.25;
constexpr int kMaxPasses = 100;
}  // namespace

extern const VornaxDescriptor kType613 = {
    613,
    "distribution",
    "Steam pipe",
    "Carries steam or water through a pipe of N segments, each losing heat to the surroundings "
    "and an equal share of the pressure drop.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// The state of the stream where it enters or leaves a segment (pressure in MPa).
struct SegmentState {
  double temperature_C = 0.0;
  double pressure_MPa = 0.0;
  double enthalpy_kJkg = 0.0;
};

struct Type613 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double diameter_m = 0.0;
  double length_m = 0.0;
  double lossCoefficient = 0.0;
  int segmentsAsGiven = 0;

  double tInlet_C = 0.0;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pressureDrop_MPa = 0.0;
  double tAmbient_C = 0.0;
  double properties[7] = {};

  // Segment tables; the leaving state of segment i is the entering state of segment i + 1.
  SegmentState entering[kMaxSegments] = {};
  SegmentState leaving[kMaxSegments] = {};
  double heatLoss_kJh[kMaxSegments] = {};

  void declare() { vx::declare(kType613); }

  void readParameters() {
    diameter_m = parameter(1);
    length_m = parameter(2);
    lossCoefficient = parameter(3);
    segmentsAsGiven = truncatePlusTenth(parameter(4));
  }

  void startTime() {
    readParameters();
    if (diameter_m < 0.0) badParameter(1, kNegativeDiameter);
    if (length_m < 0.0) badParameter(2, kNegativeLength);
    if (lossCoefficient < 0.0) badParameter(3, kNegativeLossCoefficient);
    if (segmentsAsGiven < 1) badParameter(4, kTooFewSegments);
    if (segmentsAsGiven > kMaxSegments) badParameter(4, kTooManySegments);
    steam::setInletStartOutputs(1, 1, 5);
  }

  void readInputs() {
    tInlet_C = input(1);
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pressureDrop_MPa = input(5) / 1000.0;
    tAmbient_C = input(6);
  }

  void checkInputs() {
    steam::checkInletInputs(flow_kgh, pInlet_MPa, hInlet_kJkg);
    if (pressureDrop_MPa < 0.0) badInput(5, kNegativePressureDrop);
    if (pressureDrop_MPa >= pInlet_MPa) badInput(5, kDropNotBelowInlet);
  }

  // A count outside 1 to 75 has been reported at start time; should the run go on regardless,
  // the walk stays within the tables and never divides by a count of 0.
  int segmentCount() const { return std::clamp(segmentsAsGiven, 1, kMaxSegments); }

  void compute() {
    if (!steam::stateFromPressureEnthalpy(properties, pInlet_MPa, hInlet_kJkg)) return;
    const SegmentState inlet = {tInlet_C, properties[1], properties[2]};
    const int segments = segmentCount();
    if (flow_kgh > 0.0) {
      if (!walkSegments(inlet, segments)) return;
    } else {
      passWithoutFlow(inlet, segments);
    }
    double totalLoss_kJh = 0.0;
    for (int i = 0; i < segments; ++i) totalLoss_kJh += heatLoss_kJh[i];
    const SegmentState& outlet = leaving[segments - 1];
    steam::setStreamOutputs(
        1, {outlet.temperature_C, flow_kgh, outlet.pressure_MPa, outlet.enthalpy_kJkg});
    setOutput(5, totalLoss_kJh);
  }

  void passWithoutFlow(const SegmentState& inlet, int segments) {
    for (int i = 0; i < segments; ++i) {
      entering[i] = inlet;
      leaving[i] = inlet;
      heatLoss_kJh[i] = 0.0;
    }
  }

  bool walkSegments(const SegmentState& inlet, int segments) {
    const double segmentUA_kJhK = lossCoefficient * kPi * diameter_m * length_m / segments;
    const double segmentDrop_MPa = pressureDrop_MPa / segments;
    entering[0] = inlet;
    for (int i = 0; i < segments; ++i) {
      if (!settleSegment(i, segmentUA_kJhK, segmentDrop_MPa)) return false;
      if (i + 1 < segments) entering[i + 1] = leaving[i];
    }
    return true;
  }

  // Relaxed substitution on the segment's mean temperature, starting from its entering one.
  bool settleSegment(int i, double segmentUA_kJhK, double segmentDrop_MPa) {
    const SegmentState& in = entering[i];
    double tGuess_C = in.temperature_C;
    for (int pass = 1;; ++pass) {
      heatLoss_kJh[i] = segmentUA_kJhK * (tGuess_C - tAmbient_C);
      // The walk reads nothing but the temperature of each state it asks for.
      if (!steam::temperatureFromPressureEnthalpy(properties, in.pressure_MPa - segmentDrop_MPa,
                                                  in.enthalpy_kJkg - heatLoss_kJh[i] / flow_kgh))
        return false;
      leaving[i] = {properties[0], properties[1], properties[2]};
      const double tMean_C = 0.5 * (in.temperature_C + leaving[i].temperature_C);
      if (!(std::fabs(tMean_C - tGuess_C) > kSegmentTolerance_K && pass < kMaxPasses)) return true;
      tGuess_C += kRelaxation * (tMean_C - tGuess_C);
    }
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(613, vx::components::Type613)
