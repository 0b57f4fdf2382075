// Reference states for the psychrometrics tests, computed by the npm package psychrolib (SI).
//
// Prints one state per line: "<case> <p_atm> <t_db> <t_wb> <rh> <t_dp> <w> <h_kJkg> <v_m3kg>",
// followed in the cases 4s and 7s by the humidity ratio given. Cases 1, 2, 4 and 7 are unsaturated
// states to be evaluated from the pair of that mode; 1s, 4s and 7s are supersaturated inputs (dry
// bulb at or below the wet bulb; humidity ratio above saturation) whose expected result is the
// saturated state; 2d is dry air (RH 0). States are drawn from a fixed seed, so every run sees the
// same set. psychrolib's wet-bulb and dew-point searches stop at 0.001 K and the library keeps that
// tolerance in a private variable, so this script loads the library source with the tolerance set
// to 1e-9 K (the formulas untouched) to make it a reference well below 0.001 K.
'use strict';

const fs = require('fs');
const path = require('path');
const Module = require('module');

const oracles = path.resolve(__dirname, '..', '..', 'oracles');
const NPM_HINT = 'run `npm install --prefix tests/oracles` in the source tree';

function loadPsychrolib() {
  let file;
  try {
    file = require.resolve('psychrolib', { paths: [oracles] });
  } catch (e) {
    process.stderr.write(`psychrolib is not installed under ${oracles}: ${NPM_HINT}\n`);
    process.exit(2);
  }
  const source = fs.readFileSync(file, 'utf8');
  const pattern = /PSYCHROLIB_TOLERANCE = 0\.001;/;
  if (!pattern.test(source)) {
    process.stderr.write(`${file}: cannot find the SI tolerance to tighten (expected psychrolib 1.1.x)\n`);
    process.exit(3);
  }
  const m = new Module(file, module);
  m.filename = file;
  m.paths = Module._nodeModulePaths(path.dirname(file));
  m._compile(source.replace(pattern, 'PSYCHROLIB_TOLERANCE = 1e-9;'), file);
  const psy = m.exports;
  psy.SetUnitSystem(psy.SI);
  return psy;
}

const psy = loadPsychrolib();
const PA_PER_ATM = 101325;
const COUNT = 1500;

// mulberry32: a small fixed-seed generator, so the states are the same on every machine.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = generator(20170601);
const uniform = (lo, hi) => lo + (hi - lo) * random();

// An unsaturated state well inside psychrolib's domain: its humidity ratio floor of 1e-7 and the
// saturation pressure below the total pressure.
function drawState() {
  for (;;) {
    const p_atm = random() < 0.25 ? 1 : uniform(0.55, 1.6);
    const p = p_atm * PA_PER_ATM;
    const tdb = uniform(-70, 95);
    if (psy.GetSatVapPres(tdb) > 0.9 * p) continue;
    const rh = random();
    const w = psy.GetHumRatioFromRelHum(tdb, rh, p);
    if (w < 1e-6) continue;
    return { p_atm, p, tdb, rh, w };
  }
}

// `given` (supersaturated cases only) is the humidity ratio handed to the service.
function line(kind, p_atm, s, given) {
  const values = [p_atm, s.tdb, s.twb, s.rh, s.tdp, s.w, s.h, s.v];
  if (given !== undefined) values.push(given);
  return [kind, ...values.map((x) => String(x))].join(' ');
}

function complete(p, tdb, w) {
  return {
    tdb,
    w,
    twb: psy.GetTWetBulbFromHumRatio(tdb, w, p),
    tdp: psy.GetTDewPointFromHumRatio(tdb, w, p),
    rh: psy.GetRelHumFromHumRatio(tdb, w, p),
    h: psy.GetMoistAirEnthalpy(tdb, w) / 1000,
    v: psy.GetMoistAirVolume(tdb, w, p),
  };
}

function saturated(p, t) {
  const w = psy.GetSatHumRatio(t, p);
  return { tdb: t, twb: t, tdp: t, rh: 1, w, h: psy.GetSatAirEnthalpy(t, p) / 1000,
           v: psy.GetMoistAirVolume(t, w, p) };
}

// Bisection on an increasing function, to 1e-10 K.
function bisect(f, lo, hi) {
  for (let i = 0; i < 200 && hi - lo > 1e-10; ++i) {
    const mid = 0.5 * (lo + hi);
    if (f(mid) > 0) hi = mid; else lo = mid;
  }
  return 0.5 * (lo + hi);
}

const out = [];
let skipped = 0;
function emit(kind, make) {
  for (let n = 0; n < COUNT;) {
    try {
      const text = make(drawState());
      if (text) { out.push(text); ++n; }
    } catch (e) {
      ++skipped;  // a psychrolib search that did not settle at the tight tolerance
      if (skipped > 20) throw e;
    }
  }
}

emit('1', (s) => {
  const twb = psy.GetTWetBulbFromHumRatio(s.tdb, s.w, s.p);
  const [w, tdp, rh, , h, v] = psy.CalcPsychrometricsFromTWetBulb(s.tdb, twb, s.p);
  return line('1', s.p_atm, { tdb: s.tdb, twb, rh, tdp, w, h: h / 1000, v });
});
emit('2', (s) => {
  const [w, twb, tdp, , h, v] = psy.CalcPsychrometricsFromRelHum(s.tdb, s.rh, s.p);
  return line('2', s.p_atm, { tdb: s.tdb, twb, rh: s.rh, tdp, w, h: h / 1000, v });
});
emit('4', (s) => line('4', s.p_atm, complete(s.p, s.tdb, s.w)));
emit('7', (s) => {
  const h = psy.GetMoistAirEnthalpy(s.tdb, s.w);
  const tdb = psy.GetTDryBulbFromEnthalpyAndHumRatio(h, s.w);
  const state = complete(s.p, tdb, s.w);
  state.h = h / 1000;
  return line('7', s.p_atm, state);
});

// Dry bulb at or below the wet bulb: the saturated state at the wet bulb (dry bulb kept as given).
emit('1s', (s) => {
  const state = saturated(s.p, s.tdb);
  state.tdb = s.tdb - uniform(0, 5);
  return line('1s', s.p_atm, state);
});
// Humidity ratio above saturation at a kept dry bulb.
emit('4s', (s) => {
  const state = saturated(s.p, s.tdb);
  return line('4s', s.p_atm, state, state.w * (1 + uniform(1e-6, 2)) + uniform(0, 0.01));
});
// Humidity ratio above saturation at a kept enthalpy: the saturated state of that enthalpy.
emit('7s', (s) => {
  const wGiven = psy.GetSatHumRatio(s.tdb, s.p) * (1 + uniform(1e-6, 1)) + uniform(0, 0.005);
  const h = psy.GetMoistAirEnthalpy(s.tdb, wGiven);
  const boil = bisect((t) => psy.GetSatVapPres(t) - s.p, -100, 200);
  const t = bisect((x) => psy.GetSatAirEnthalpy(x, s.p) - h, s.tdb, boil - 1e-6);
  if (t > boil - 1) return null;
  const state = saturated(s.p, t);
  state.h = h / 1000;
  return line('7s', s.p_atm, state, wGiven);
});
// Dry air: W = 0 and the wet bulb of eq. 33 (eq. 35 below 0 °C) with W = 0, from psychrolib's
// saturation humidity ratio.
emit('2d', (s) => {
  const residual = (t) => {
    const ws = psy.GetSatHumRatio(t, s.p);
    return t >= 0 ? (2501 - 2.326 * t) * ws - 1.006 * (s.tdb - t)
                  : (2830 - 0.24 * t) * ws - 1.006 * (s.tdb - t);
  };
  if (s.tdb < -60) return null;  // there psychrolib's humidity ratio floor of 1e-7 would show
  const twb = bisect(residual, -100, s.tdb);
  return line('2d', s.p_atm, { tdb: s.tdb, twb, rh: 0, tdp: -100, w: 0,
                               h: psy.GetDryAirEnthalpy(s.tdb) / 1000,
                               v: psy.GetDryAirVolume(s.tdb, s.p) });
});

if (skipped > 0) process.stderr.write(`${skipped} draws skipped: psychrolib did not settle\n`);
process.stdout.write(out.join('\n') + '\n');
