// Reference states for the weather columns, computed by the npm package psychrolib (SI): the
// humidity ratio, wet bulb, enthalpy and relative humidity of moist air given, as a weather file
// gives it, by its dry bulb, dew point and station pressure.
//
// Prints one state per line: "<t_db> <t_dp> <p_Pa> <w> <t_wb> <h_kJkg> <rh_percent>". The states
// are drawn from a fixed seed over the range weather files hold (dry bulb -35 to 48 °C, dew point
// up to 30 K below it, station pressure 75 to 105 kPa), with the values rounded as an EPW file
// writes them (0.1 K, 1 Pa) so that the file carries exactly the state computed here. psychrolib's
// wet-bulb search stops at 0.001 K; its tolerance is tightened to 1e-9 K (the formulas untouched)
// as in tests/kernel/air/make_reference.js.
'use strict';

const fs = require('fs');
const path = require('path');
const Module = require('module');

const oracles = path.resolve(__dirname, '..', '..', 'oracles');

function loadPsychrolib() {
  let file;
  try {
    file = require.resolve('psychrolib', { paths: [oracles] });
  } catch (e) {
    process.stderr.write(`psychrolib is not installed under ${oracles}: run ` +
                         '`npm install --prefix tests/oracles` in the source tree\n');
    process.exit(2);
  }
  const source = fs.readFileSync(file, 'utf8');
  const pattern = /PSYCHROLIB_TOLERANCE = 0\.001;/;
  if (!pattern.test(source)) {
    process.stderr.write(`${file}: cannot find the SI tolerance to tighten\n`);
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

// mulberry32, a small fixed-seed generator.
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
const random = generator(31);
const uniform = (lo, hi) => lo + (hi - lo) * random();
const round = (x, step) => Math.round(x / step) * step;

const out = [];
while (out.length < 400) {
  const tdb = round(uniform(-35, 48), 0.1);
  const tdp = round(tdb - (random() < 0.1 ? 0 : uniform(0, 30)), 0.1);
  const p = Math.round(uniform(75000, 105000));
  const w = psy.GetHumRatioFromTDewPoint(tdp, p);
  const twb = psy.GetTWetBulbFromHumRatio(tdb, w, p);
  const h = psy.GetMoistAirEnthalpy(tdb, w) / 1000;
  const rh = 100 * psy.GetRelHumFromHumRatio(tdb, w, p);
  out.push([tdb.toFixed(1), tdp.toFixed(1), p, w, twb, h, rh].join(' '));
}
process.stdout.write(out.join('\n') + '\n');
