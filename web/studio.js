// lumbor studio: the input data file edited in forms made from the
// description of the input and in its text, side by side and kept in step;
// every edit is analysed again (after a short pause in the typing) by the
// engine in a Web Worker, and the charts of the results page follow.
(function () {
  "use strict";
  const grammar = JSON.parse(document.getElementById("input-grammar").textContent);
  const $ = (id) => document.getElementById(id);
  const el = (tag, cls, text) => {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  };
  const ANALYSIS_PAUSE_MS = 150;

  // ---- the input held by the page -------------------------------------------

  const state = {
    fileName: "wall.dat",
    original: null,      // the bytes as opened, saved as they are while nothing is edited
    originalText: null,
    utf8: true,          // how the bytes were decoded, and are encoded again
    eol: "\n",
    text: "",            // the text, with the file's own line ends
    parsed: null,
    doc: null,
    page: null,  // the compact display data the charts are drawn from
    tab: 0,
    charts: [],
    analyses: 0,
    timings: [],
    lastMs: null,
    pending: null,
    inFlight: null,
    errors: window.__lumborErrors || [],
  };

  function decode(bytes) {
    try {
      return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes), utf8: true };
    } catch (e) {
      // An old code page: one character a byte, written back as the same byte.
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return { text, utf8: false };
    }
  }
  function encode(text) {
    if (state.utf8) return new TextEncoder().encode(text);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      bytes[i] = c < 256 ? c : 0x3f;  // a character the code page lacks becomes "?"
    }
    return bytes;
  }

  function open(name, bytes) {
    const { text, utf8 } = decode(bytes);
    state.fileName = name || "wall.dat";
    state.original = bytes;
    state.originalText = text;
    state.utf8 = utf8;
    state.eol = text.includes("\r\n") ? "\r\n" : "\n";
    state.tab = 0;
    $("file-name").textContent = state.fileName;
    setText(text, { fromTextView: false });
  }

  function currentBytes() {
    return state.text === state.originalText && state.original ? state.original : encode(state.text);
  }

  function save() {
    const blob = new Blob([currentBytes()], { type: "application/octet-stream" });
    const a = el("a");
    a.href = URL.createObjectURL(blob);
    a.download = state.fileName;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // ---- text and forms, kept in step -------------------------------------------

  function structure(parsed) {
    return parsed.records.map((r) => r.name + ":" + r.where.join("/")).join("|");
  }

  function setText(text, { fromTextView, keepForms }) {
    state.text = text;
    const before = state.parsed;
    try {
      state.parsed = readInput(grammar, text);
    } catch (e) {
      state.errors.push("reading the input: " + e);
      state.parsed = { records: [], lineRecord: [], problems: [], ended: String(e) };
    }
    if (!fromTextView) {
      const area = $("input-text");
      const top = area.scrollTop;
      area.value = text.replace(/\r\n/g, "\n");
      area.scrollTop = top;
    }
    if (!keepForms || !before || structure(before) !== structure(state.parsed)) renderForms();
    else refreshForms();
    renderLineNotes();
    scheduleAnalysis();
  }

  function recordTitle(r) {
    return (r.where.length ? r.where.join(" › ") + " › " : "") + r.label;
  }

  function renderForms() {
    const forms = $("forms");
    forms.textContent = "";
    const p = state.parsed;
    let problemBox = null;
    let problem = 0;
    for (const r of p.records) {
      if (r.problem !== problem) {
        problem = r.problem;
        problemBox = el("details", "problem-forms");
        problemBox.open = true;
        problemBox.appendChild(el("summary", null, "Problem " + problem));
        forms.appendChild(problemBox);
      }
      const box = el("fieldset", "record");
      box.id = "record-" + r.index;
      box.dataset.record = String(r.index);
      box.dataset.name = r.name;
      const legend = el("legend", null, recordTitle(r));
      legend.title = "line " + (r.first + 1) + (r.last > r.first ? "–" + (r.last + 1) : "");
      box.appendChild(legend);
      r.fields.forEach((f, k) => {
        const label = el("label", "field");
        label.title = fieldHelp(f.def);
        label.appendChild(el("span", "name", f.def.name));
        const input = el("input");
        input.dataset.record = String(r.index);
        input.dataset.field = String(k);
        input.name = f.def.name;
        input.value = f.text === undefined ? "" : f.def.type === "text" ? String(f.value) : f.text;
        input.placeholder = f.def.range || "";
        input.size = f.def.type === "text" ? 24 : 9;
        input.addEventListener("input", onFieldInput);
        input.addEventListener("focus", () => showHelp(r, f));
        label.appendChild(input);
        const unit = fieldUnit(grammar, f.def, unitSystem(r));
        if (unit) label.appendChild(el("span", "unit", unit));
        box.appendChild(label);
      });
      box.addEventListener("click", (e) => {
        if (e.target.tagName !== "INPUT") selectLines(r);
      });
      problemBox.appendChild(box);
    }
    if (p.ended) forms.appendChild(el("p", "reading-end", "Reading ends: " + p.ended));
    showRecordMessages();
  }

  function refreshForms() {
    for (const input of document.querySelectorAll("#forms input")) {
      if (input === document.activeElement) continue;
      const f = state.parsed.records[Number(input.dataset.record)].fields[Number(input.dataset.field)];
      input.value = f.text === undefined ? "" : f.def.type === "text" ? String(f.value) : f.text;
    }
  }

  // The unit system of a record's problem: the IUNIT last read before it.
  function unitSystem(record) {
    for (let i = record.index; i >= 0; i--) {
      const r = state.parsed.records[i];
      const f = r.fields.find((x) => x.def.name === "IUNIT");
      if (f && f.value !== undefined) return f.value;
    }
    return 1;
  }

  function showHelp(r, f) {
    const unit = fieldUnit(grammar, f.def, unitSystem(r));
    $("field-help").textContent = f.def.name + (unit ? " (" + unit + ")" : "") + ": " + fieldHelp(f.def);
  }

  function onFieldInput(event) {
    const input = event.target;
    const r = state.parsed.records[Number(input.dataset.record)];
    const k = Number(input.dataset.field);
    const value = input.value.trim();
    // A value cleared to be typed again leaves the text as it is until a
    // character comes: the record keeps its layout and its comment.
    input.classList.toggle("incomplete", value === "" && r.fields[k].place !== null);
    if (value === "" && r.fields[k].place !== null) return;
    setText(editedText(r, k, value), { fromTextView: false, keepForms: true });
  }

  function quoted(f, value) {
    const q = f.text && (f.text[0] === "'" || f.text[0] === '"') ? f.text[0] : "'";
    return /[\s,\/'"]/.test(value) || (f.text && f.text[0] === q) ? q + value.replace(new RegExp(q, "g"), "") + q : value;
  }

  // The text with field k of record r written as `value`: in the place of
  // the value it had where there was one, else the record written again.
  function editedText(r, k, value) {
    const lines = state.text.split("\n");
    const f = r.fields[k];
    if (r.name === "TITLE") {
      const cr = lines[r.first].endsWith("\r") ? "\r" : "";
      lines[r.first] = value.slice(0, 70) + lines[r.first].replace(/\r$/, "").slice(70) + cr;
      return lines.join("\n");
    }
    const shown = f.def.type === "text" ? quoted(f, value) : value;
    if (f.place && shown !== "") {
      const line = lines[f.place.line];
      lines[f.place.line] = line.slice(0, f.place.start) + shown + line.slice(f.place.end);
      return lines.join("\n");
    }
    const values = r.fields.map((x, i) => (i === k ? shown : x.text === undefined ? "" : x.text));
    while (values.length && values[values.length - 1] === "") values.pop();
    let line = "  " + values.map((v) => (v === "" ? "," : v)).join(" ").replace(/ ,/g, ",");
    if (values.length < r.fields.length) line += " /";
    const cr = lines[r.last].endsWith("\r") ? "\r" : "";
    lines.splice(r.first, r.last - r.first + 1, line + cr);
    return lines.join("\n");
  }

  function renderLineNotes() {
    const notes = $("line-notes");
    notes.textContent = "";
    const p = state.parsed;
    const count = state.text.split("\n").length;
    for (let i = 0; i < count; i++) {
      const k = p.lineRecord[i];
      const r = k >= 0 ? p.records[k] : null;
      const note = el("div", "note", r ? (i === r.first ? recordTitle(r) : "〃") : "");
      if (r) {
        note.dataset.record = String(k);
        note.title = recordTitle(r);
        note.addEventListener("click", () => focusRecord(k));
      }
      notes.appendChild(note);
    }
    notes.scrollTop = $("input-text").scrollTop;
  }

  function selectLines(r) {
    const area = $("input-text");
    const lines = area.value.split("\n");
    let start = 0;
    for (let i = 0; i < r.first; i++) start += lines[i].length + 1;
    let end = start;
    for (let i = r.first; i <= r.last && i < lines.length; i++) end += lines[i].length + 1;
    area.focus({ preventScroll: true });
    area.setSelectionRange(start, Math.max(start, end - 1));
    const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 16;
    area.scrollTop = Math.max(0, r.first * lineHeight - area.clientHeight / 3);
  }

  function focusRecord(index) {
    const box = $("record-" + index);
    if (!box) return;
    for (const b of document.querySelectorAll("fieldset.record.focused")) b.classList.remove("focused");
    box.classList.add("focused");
    let parent = box.parentElement;
    while (parent) {
      if (parent.tagName === "DETAILS") parent.open = true;
      parent = parent.parentElement;
    }
    box.scrollIntoView({ block: "center" });
    selectLines(state.parsed.records[index]);
  }

  // ---- analysis in the worker -------------------------------------------------

  let worker = null;
  let nextId = 1;

  function startWorker() {
    const source = $("engine-glue").textContent + "\n" + $("engine-call").textContent + "\n" + $("worker-script").textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    worker.onmessage = onWorkerMessage;
    worker.onerror = (e) => {
      state.errors.push("worker: " + e.message);
      setRunState("The engine could not be started: " + e.message, "failed");
    };
    const base64 = $("engine-wasm").textContent.trim();
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    worker.postMessage({ type: "load", wasm: bytes.buffer }, [bytes.buffer]);
  }

  function scheduleAnalysis() {
    clearTimeout(state.pending);
    state.pending = setTimeout(analyse, ANALYSIS_PAUSE_MS);
    updateStatus("editing");
  }

  function names() {
    const stem = state.fileName.replace(/\.[^.]*$/, "") || "wall";
    return [state.fileName, stem + ".out", stem + ".plt", stem + ".log", stem + ".json"];
  }

  function analyse() {
    state.pending = null;
    const id = nextId++;
    state.inFlight = { id, started: performance.now() };
    setRunState("Analysing…", "running");
    updateStatus("analysing");
    worker.postMessage({ type: "analyse", id, input: encode(state.text), names: names(), epoch: null });
  }

  function onWorkerMessage(event) {
    const m = event.data;
    if (m.type === "ready") {
      if (m.failure) setRunState("The engine could not be started: " + m.failure, "failed");
      return;
    }
    if (!state.inFlight || m.id !== state.inFlight.id) return;  // an edit came since
    const ms = performance.now() - state.inFlight.started;
    state.inFlight = null;
    state.lastMs = ms;
    state.timings.push(ms);
    state.analyses++;
    if (m.failure) {
      setRunState("The engine failed: " + m.failure, "failed");
      updateStatus("done");
      return;
    }
    state.report = bytesText(m.report);
    state.console = m.console;
    state.doc = JSON.parse(m.json);
    state.page = JSON.parse(m.page);
    $("report-text").textContent = state.report;
    renderResults();
    updateStatus(state.pending ? "editing" : "done");
  }

  function bytesText(bytes) {
    return decode(new Uint8Array(bytes)).text;
  }

  function setRunState(text, kind) {
    const s = $("run-state");
    s.textContent = text;
    s.className = kind || "";
  }

  // ---- results: tabs, messages, charts ------------------------------------------

  // A tab for each problem and one for the envelopes of a staged run, drawn by
  // the results page's functions from the display data of the same run.
  function tabs(doc) {
    const page = state.page;
    const list = doc.problems.map((p, i) => ({
      label: doc.problems.length > 1 ? (p.kind === "stage" ? "Stage " : "Problem ") + p.number : "Results",
      heading: p.heading,
      draw: (box) => lumborCharts.drawProblem(page.problems[i], box),
      index: i,
    }));
    if (lumborCharts.hasStages(page)) list.push({ label: "Envelopes", draw: (box) => lumborCharts.drawStages(page, box) });
    return list;
  }

  function renderResults() {
    const doc = state.doc;
    const run = doc.run;
    setRunState(
      "Run: " + run.end.replace(/_/g, " ") + (run.error ? " — " + run.error.trim() : "") +
        (state.lastMs !== null ? " (" + state.lastMs.toFixed(1) + " ms)" : ""),
      run.end === "finished" ? "finished" : "failed");
    renderMessages(doc);
    const list = tabs(doc);
    if (state.tab >= list.length) state.tab = 0;
    const nav = $("tabs");
    nav.textContent = "";
    list.forEach((t, i) => {
      const b = el("button", "tab" + (i === state.tab ? " selected" : ""), t.label);
      if (t.heading) b.title = t.heading;
      b.setAttribute("role", "tab");
      b.setAttribute("aria-selected", String(i === state.tab));
      b.addEventListener("click", () => {
        state.tab = i;
        renderResults();
        updateStatus("done");
      });
      nav.appendChild(b);
    });
    for (const c of state.charts) c.u.destroy();
    state.charts = [];
    const box = $("charts");
    box.textContent = "";
    if (list.length > 0) state.charts = list[state.tab].draw(box) || [];
  }

  // The messages of the run, each with a link to the record it names (by its line).
  function messagesOf(doc) {
    const out = [];
    if (doc.run.error) out.push({ kind: "error", text: doc.run.error.trim() });
    for (const p of doc.problems) {
      for (const m of p.messages) {
        if (!(doc.run.error && m.text.trim() === doc.run.error.trim())) out.push({ kind: m.kind, text: m.text.trim(), problem: p.number });
      }
    }
    for (const m of out) {
      const line = /AT LINE (\d+)/.exec(m.text);
      if (line) {
        const k = state.parsed.lineRecord[Number(line[1]) - 1];
        if (k !== undefined && k >= 0) m.record = k;
      }
    }
    return out;
  }

  function renderMessages(doc) {
    const list = $("messages");
    list.textContent = "";
    state.messages = messagesOf(doc);
    for (const m of state.messages) {
      const li = el("li", "message " + m.kind, m.text);
      if (m.record !== undefined) {
        const r = state.parsed.records[m.record];
        const a = el("a", "record-link", "→ " + recordTitle(r) + " (line " + (r.first + 1) + ")");
        a.href = "#record-" + m.record;
        a.addEventListener("click", (e) => {
          e.preventDefault();
          focusRecord(m.record);
        });
        li.appendChild(el("br"));
        li.appendChild(a);
      }
      list.appendChild(li);
    }
    showRecordMessages();
  }

  // Each message that names a record is also shown in that record's form.
  function showRecordMessages() {
    for (const old of document.querySelectorAll("#forms .record-message")) old.remove();
    for (const b of document.querySelectorAll("fieldset.record.has-message")) b.classList.remove("has-message");
    for (const m of state.messages || []) {
      if (m.record === undefined) continue;
      const box = $("record-" + m.record);
      if (!box) continue;
      box.classList.add("has-message");
      box.appendChild(el("p", "record-message " + m.kind, m.text));
    }
  }

  // ---- what the page shows, for people and for its tests --------------------------

  function largestMoment(p) {
    let best = null;
    for (const s of p.stations) if (best === null || Math.abs(s.moment) > Math.abs(best)) best = s.moment;
    return best;
  }

  function updateStatus(phase) {
    const doc = state.doc;
    const status = {
      state: phase,
      analyses: state.analyses,
      last_ms: state.lastMs,
      timings_ms: state.timings,
      run_end: doc ? doc.run.end : null,
      tab: state.tab,
      tabs: doc ? tabs(doc).map((t) => t.label) : [],
      largest_moment: doc ? doc.problems.map(largestMoment) : [],
      charts: state.charts.map((c) => ({ title: c.title, points: c.u.data.slice(1).reduce((n, s) => n + s.filter((v) => v !== null && Number.isFinite(v)).length, 0) })),
      messages: state.messages || [],
      records: state.parsed ? state.parsed.records.length : 0,
      errors: state.errors,
    };
    $("studio-status").textContent = JSON.stringify(status);
  }

  window.lumborStudio = {
    chartPixels: () => state.charts.map((c) => ({ title: c.title, pixels: lumborCharts.seriesPixels(c.u) })),
  };

  // ---- the page's controls ------------------------------------------------------

  $("open-file").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    open(file.name, new Uint8Array(await file.arrayBuffer()));
    e.target.value = "";
  });
  $("save-file").addEventListener("click", save);
  $("new-wall").addEventListener("click", () => {
    open("wall.dat", new TextEncoder().encode($("start-wall").textContent.replace(/^\n/, "")));
  });
  $("input-text").addEventListener("input", (e) => {
    setText(e.target.value.replace(/\r?\n/g, state.eol), { fromTextView: true });
  });
  $("input-text").addEventListener("scroll", (e) => {
    $("line-notes").scrollTop = e.target.scrollTop;
  });

  try {
    startWorker();
    $("new-wall").click();
  } catch (e) {
    state.errors.push(String(e && e.stack ? e.stack : e));
    updateStatus("failed");
  }
})();
