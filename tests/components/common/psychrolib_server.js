// Answers psychrolib (SI) calls for the reference scripts of the moist-air components, one per
// line: reads "FunctionName arg1 arg2 ..." from stdin, writes the result (full precision) or
// "error <text>" to stdout. Only functions with closed forms are asked for; wet bulb and dew point
// are found by the calling script, so psychrolib's search tolerance plays no part.
'use strict';

const path = require('path');
const readline = require('readline');

const oracles = path.resolve(__dirname, '..', '..', 'oracles');
let psy;
try {
  psy = require(require.resolve('psychrolib', { paths: [oracles] }));
} catch (e) {
  process.stderr.write(`psychrolib is not installed under ${oracles}: run \`npm install --prefix tests/oracles\`\n`);
  process.exit(2);
}
psy.SetUnitSystem(psy.SI);

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [name, ...args] = line.trim().split(/\s+/);
  try {
    process.stdout.write(`${String(psy[name](...args.map(Number)))}\n`);
  } catch (e) {
    process.stdout.write(`error ${e.message}\n`);
  }
});
