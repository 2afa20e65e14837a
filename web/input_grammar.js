// Reads the text of an input data file as the engine reads it, led by the
// description of the input (input/grammar.json): which record each line
// holds, the values of its fields and where each value stands on its line.
// The forms and the annotations of the text view are made from what it finds;
// the reading order is never written down here a second time.
"use strict";

// ---- conditions of the description: fields compared with integers, && || ( )

function conditionTokens(text) {
  const tokens = text.match(/\s*(\(|\)|&&|\|\||==|!=|<=|>=|<|>|-?\d+|[A-Za-z_][A-Za-z0-9_]*)/g) || [];
  return tokens.map((t) => t.trim());
}

function evaluateCondition(text, value) {
  const tokens = conditionTokens(text);
  let at = 0;
  const peek = () => tokens[at];
  const take = () => tokens[at++];
  function operand() {
    const t = take();
    if (t === "(") {
      const v = disjunction();
      take();  // ")"
      return v;
    }
    if (/^-?\d+$/.test(t)) return Number(t);
    return value(t);
  }
  function comparison() {
    if (peek() === "(") {
      // A parenthesised condition, or a parenthesised operand compared.
      const v = operand();
      if (!["==", "!=", "<", "<=", ">", ">="].includes(peek())) return v;
      return compare(v);
    }
    return compare(operand());
  }
  function compare(left) {
    const op = take();
    const right = operand();
    switch (op) {
      case "==": return left === right;
      case "!=": return left !== right;
      case "<": return left < right;
      case "<=": return left <= right;
      case ">": return left > right;
      case ">=": return left >= right;
    }
    throw new Error("condition not understood: " + text);
  }
  function conjunction() {
    let v = comparison();
    while (peek() === "&&") {
      take();
      const w = comparison();
      v = v && w;
    }
    return v;
  }
  function disjunction() {
    let v = conjunction();
    while (peek() === "||") {
      take();
      const w = conjunction();
      v = v || w;
    }
    return v;
  }
  return Boolean(disjunction());
}

// ---- values of one free-format read, with their places on the lines

// The values of one line from column `from`: each {text, start, end} or
// {empty: true} for a value left out; `slash` when a "/" ends the read.
function lineValues(line, from) {
  const values = [];
  let i = from;
  let expectValue = true;  // at the start, or after a comma
  let slash = false;
  const blank = (c) => c === " " || c === "\t" || c === "\r";
  while (i < line.length) {
    const c = line[i];
    if (blank(c)) {
      i++;
      continue;
    }
    if (c === ",") {
      if (expectValue) values.push({ empty: true });
      expectValue = true;
      i++;
      continue;
    }
    if (c === "/") {
      slash = true;
      break;
    }
    let start = i;
    if (c === "'" || c === '"') {
      const close = line.indexOf(c, i + 1);
      i = close < 0 ? line.length : close + 1;
    } else {
      while (i < line.length && !blank(line[i]) && line[i] !== "," && line[i] !== "/") i++;
    }
    const text = line.slice(start, i);
    const repeat = /^(\d+)\*(.*)$/.exec(text);
    if (repeat && !(text[0] === "'" || text[0] === '"')) {
      const r = Math.min(Number(repeat[1]), 100000);
      for (let k = 0; k < r; k++) {
        values.push(repeat[2] === "" ? { empty: true } : { text: repeat[2], start, end: i, repeated: true });
      }
    } else {
      values.push({ text, start, end: i });
    }
    // A value is ended by blanks or by one comma.
    let j = i;
    while (j < line.length && blank(line[j])) j++;
    if (line[j] === ",") {
      i = j + 1;
      expectValue = true;
      // ", ," and ",," leave a value out.
      let k = i;
      while (k < line.length && blank(line[k])) k++;
      if (line[k] === ",") {
        values.push({ empty: true });
        i = k;
        expectValue = false;
      }
    } else {
      expectValue = false;
    }
  }
  return { values, slash };
}

function fieldValue(field, text) {
  if (text === undefined) return undefined;
  if (field.type === "text") return text.replace(/^['"]|['"]$/g, "");
  const n = Number(text.replace(/[dD]/, "e"));
  if (!Number.isFinite(n)) return undefined;
  return field.type === "integer" ? Math.trunc(n) : n;
}

// ---- the walk through the description

class EndOfReading extends Error {}

// Reads `text` (the whole file) as the description `grammar` leads: returns
// {records, lineRecord, problems, ended}: records in file order, each with its
// name, label, where (the table rows it belongs to), problem, first and last
// line (0-based), fields with their values and places; lineRecord[i] is the
// record that line i belongs to (or -1).
function readInput(grammar, text) {
  const lines = text.split("\n");
  const records = [];
  const lineRecord = new Array(lines.length).fill(-1);
  let line = 0;
  let problem = 0;
  const values = new Map();  // the value last read under each name
  const initial = new Map();
  for (const r of Object.values(grammar.records)) {
    for (const f of r.fields) if (f.initial !== undefined && typeof f.initial === "number") initial.set(f.name, f.initial);
  }
  const value = (name) => (values.has(name) ? values.get(name) : initial.has(name) ? initial.get(name) : 0);
  let ended = "";

  function readRecord(name, label, where) {
    const def = grammar.records[name];
    if (!def) throw new Error("the description has no record " + name);
    if (line >= lines.length || (line === lines.length - 1 && lines[line].trim() === "")) {
      ended = "the file ends before the " + label;
      throw new EndOfReading();
    }
    const record = { index: records.length, name, label, where: where.slice(), problem, first: line, last: line, fields: [] };
    if (name === "TITLE") {
      const t = lines[line].replace(/\r$/, "");
      record.fields.push({ def: def.fields[0], text: t.slice(0, 70), value: t.slice(0, 70).trimEnd(), place: { line, start: 0, end: Math.min(70, t.length) } });
      values.set(def.fields[0].name, record.fields[0].value);
      line++;
    } else {
      const wanted = def.fields.length;
      const found = [];
      let done = false;
      while (!done) {
        if (line >= lines.length) {
          ended = "the file ends inside the " + label;
          records.push(record);
          throw new EndOfReading();
        }
        const { values: vs, slash } = lineValues(lines[line], 0);
        for (const v of vs) {
          if (found.length < wanted) found.push({ ...v, line });
        }
        record.last = line;
        line++;
        done = slash || found.length >= wanted;
      }
      def.fields.forEach((f, k) => {
        const v = found[k];
        const shown = v && !v.empty ? v.text : undefined;
        const place = v && !v.empty && !v.repeated ? { line: v.line, start: v.start, end: v.end } : null;
        const read = fieldValue(f, shown);
        if (read !== undefined) values.set(f.name, read);
        record.fields.push({ def: f, text: shown, value: read !== undefined ? read : undefined, place });
      });
    }
    for (let l = record.first; l <= record.last; l++) lineRecord[l] = record.index;
    records.push(record);
    return record;
  }

  function walk(items, where, tables) {
    for (const item of items) {
      if (item.read) {
        readRecord(item.read, item.label || grammar.records[item.read].label, where);
      } else if (item.end_run_when && !item.table) {
        if (evaluateCondition(item.end_run_when, value)) {
          ended = "the run ends here (" + item.end_run_when + ")";
          throw new EndOfReading();
        }
      } else if (item.when) {
        if (evaluateCondition(item.when, value)) walk(item.then, where, tables);
      } else if (item.table) {
        if (item.count_record) walk([item.count_record], where.concat(item.label), tables);
        if (item.end_run_when && evaluateCondition(item.end_run_when, value)) {
          ended = "the run ends here (" + item.end_run_when + ")";
          throw new EndOfReading();
        }
        const count = Math.max(0, Math.trunc(value(item.count)));
        if (count > 0 && item.header) walk([item.header], where.concat(item.label), tables);
        for (let k = 1; k <= count; k++) {
          if (line >= lines.length) {
            ended = "the file ends inside the " + item.label;
            throw new EndOfReading();
          }
          walk(item.rows, where.concat(item.row_label + " " + k), tables);
        }
        tables.set(item.table, count);
      } else if (item.for_each) {
        const count = tables.get(item.for_each) || 0;
        for (let k = 1; k <= count; k++) walk(item.rows, where.concat(item.for_each.replace(/_/g, " ").replace(/s$/, "") + " " + k), tables);
      }
    }
  }

  const problems = [];
  try {
    for (;;) {
      problem++;
      problems.push({ number: problem, first: records.length });
      walk(grammar.problem, [], new Map());
      const next = grammar.run && grammar.run.next_problem_when;
      if (!next || !evaluateCondition(next, value)) break;
      if (lines.slice(line).every((l) => l.trim() === "")) break;
    }
  } catch (e) {
    if (!(e instanceof EndOfReading)) throw e;
  }
  return { records, lineRecord, problems, ended };
}

// The unit a field is written in, in the unit system IUNIT (1 English, 2 SI).
function fieldUnit(grammar, field, IUNIT) {
  if (!field.unit || !grammar.units[field.unit]) return "";
  return grammar.units[field.unit][IUNIT === 2 ? "si" : "english"] || "";
}

// The help text of a field: its meaning, range, codes and sentinels.
function fieldHelp(field) {
  const parts = [field.meaning];
  if (field.range) parts.push("range: " + field.range);
  if (field.codes) parts.push(Object.entries(field.codes).map(([k, v]) => k + " = " + v).join("; "));
  if (field.sentinels) parts.push(Object.entries(field.sentinels).map(([k, v]) => k + ": " + v).join("; "));
  if (field.used === false) parts.push("read and not used");
  return parts.filter(Boolean).join(". ");
}

if (typeof module !== "undefined") module.exports = { readInput, evaluateCondition, lineValues, fieldUnit, fieldHelp };
