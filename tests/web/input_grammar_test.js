// The studio's reading of an input data file through the description of the
// input (input/grammar.json): the free-format values of a line, the
// conditions, and every line of every bundled example claimed by a record.
// Usage: node input_grammar_test.js SOURCE_DIR
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const root = path.resolve(process.argv[2]);
const { readInput, evaluateCondition, lineValues } = require(path.join(root, "web", "input_grammar.js"));

// Values of a line as the engine's free-format reader takes them; null for a
// value left out.
const lines = [
  ["blanks and commas", "1 2,3 , 4", ["1", "2", "3", "4"], false],
  ["a value left out between commas", "1,,3", ["1", null, "3"], false],
  ["a repeat", "3*0.5 7", ["0.5", "0.5", "0.5", "7"], false],
  ["a repeat of nothing", "2* 9", [null, null, "9"], false],
  ["a slash ends the read", "1 2 / 3 4 comment", ["1", "2"], true],
  ["a quoted text with blanks", "'PZ 27 SHEET' 5", ["'PZ 27 SHEET'", "5"], false],
  ["tabs and a Windows line end", "1\t2\r", ["1", "2"], false],
];
for (const [name, line, expected, slash] of lines) {
  const got = lineValues(line, 0);
  assert.deepStrictEqual(got.values.map((v) => (v.empty ? null : v.text)), expected, name);
  assert.strictEqual(got.slash, slash, name);
}

const values = { KEP: 2, KPYOP: 0, NSDS: -1, K35: 1, K36: 0 };
const conditions = [
  ["KEP >= 2 || KPYOP == 2", true],
  ["KEP == 1", false],
  ["NSDS < 0", true],
  ["K35 > 0 && K36 > 0", false],
  ["(KEP == 1 || KEP == 2) && KPYOP != 2", true],
];
for (const [text, expected] of conditions) {
  assert.strictEqual(evaluateCondition(text, (n) => values[n]), expected, text);
}

// Every line of every bundled example belongs to a record, and the reading
// ends at the end of the file; the staged example holds three stages.
const grammar = JSON.parse(fs.readFileSync(path.join(root, "input", "grammar.json"), "utf8"));
const examples = path.join(root, "examples");
for (const name of fs.readdirSync(examples).filter((f) => f.endsWith(".dat"))) {
  const text = fs.readFileSync(path.join(examples, name), "latin1");
  const read = readInput(grammar, text);
  assert.strictEqual(read.ended, "", name + ": " + read.ended);
  text.split("\n").forEach((line, i) => {
    if (line.trim() !== "") assert.ok(read.lineRecord[i] >= 0, `${name}: line ${i + 1} belongs to no record`);
  });
  if (name === "staged-excavation-tied.dat") assert.strictEqual(read.problems.length, 3);
}
console.log("the studio reads every bundled example through the input description");
