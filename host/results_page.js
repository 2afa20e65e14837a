// Draws the results of a lumbor run, held in the page as compact JSON in
// display units (#results-data), with uPlot. Per problem: the station results
// against depth, the bending stiffness, the earth pressure, the p-y curves the
// solver used, the convergence history and a drawing of the soil profile; for a
// staged run the envelopes of every station quantity with the governing stage
// and the tie-back forces stage by stage.
//
// A problem is drawn when it comes into view, so that a page of thousands of
// problems opens at once; the address ending in #all (or printing) draws every
// problem. What has been drawn is written into #render-status, for the browser
// test and for anyone who wants to check the page.
//
// lumbor studio draws with the same functions from the same data, one problem
// or the stages at a time, through window.lumborCharts.
(function () {
  "use strict";
  const status = { state: "drawing", problems: 0, drawn: 0, charts: [], profiles: 0, profileOverlaps: [], errors: window.__lumborErrors || [] };
  // The page's data and the element it draws into; the studio, which holds no
  // data of its own in the page, draws through window.lumborCharts instead.
  const dataElement = document.getElementById("results-data");
  const doc = dataElement ? JSON.parse(dataElement.textContent) : null;
  const main = document.getElementById("results");
  const charts = [];

  const COLOURS = ["#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085", "#7f8c00", "#b0006e", "#34495e", "#9c640c"];
  const MARKS = { excavation: "#7a4f1d", water: "#1f8fd6", tieback: "#b0006e", restraint: "#555555" };
  const SOIL_FILL = { 1: "#b8c8a0", 2: "#9bb083", 3: "#86996d", 4: "#ead59c", 5: "#d8c2a2", 6: "#a3a3a3", 7: "#c2bdb3" };
  const FONT = "12px sans-serif";
  const LABEL_FONT = "bold 12px sans-serif";

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // A display value in fixed-point: `dec` decimals, more for a small value that
  // would show as zero, never a negative zero; "—" for no value.
  function fmt(v, dec) {
    if (v === null || v === undefined || !Number.isFinite(v)) return "—";
    let places = dec;
    const a = Math.abs(v);
    if (a > 0 && a < 0.5 * Math.pow(10, -dec)) places = Math.min(8, 1 - Math.floor(Math.log10(a)));
    let t = v.toFixed(places);
    if (/^-[0.]*$/.test(t)) t = t.slice(1);
    return t;
  }

  // Tick labels of a linear axis: as many decimals as the step between ticks
  // needs, large values with k or M.
  function tickLabels(u, splits, axisIdx, space, incr) {
    let largest = 0;
    for (const v of splits) if (v !== null && Math.abs(v) > largest) largest = Math.abs(v);
    const scale = largest >= 1e6 ? 1e6 : largest >= 1e4 ? 1e3 : 1;
    const suffix = scale === 1e6 ? "M" : scale === 1e3 ? "k" : "";
    const step = Math.abs(incr || (splits.length > 1 ? splits[1] - splits[0] : 1)) / scale;
    // The fewest decimals that write the step exactly: 2.5 needs one, 0.0125 four.
    let dec = 0;
    while (dec < 8 && step > 0) {
      const scaled = step * Math.pow(10, dec);
      if (Math.abs(scaled - Math.round(scaled)) <= 1e-6 * scaled) break;
      dec++;
    }
    return splits.map((v) => {
      if (v === null) return "";
      let t = (v / scale).toFixed(dec);
      if (/^-?[0.]*$/.test(t)) return "0";
      return t + suffix;
    });
  }

  // Tick labels of a logarithmic axis: the powers of ten alone, and of many
  // decades only every second, fifth... so that they keep 20 px apart.
  function logTickLabels(u, splits, axisIdx) {
    const scale = u.scales[u.axes[axisIdx].scale || "y"];
    const decades = scale && scale.min > 0 && scale.max > 0 ? Math.log10(scale.max / scale.min) : 1;
    const height = u.bbox.height / devicePixelRatio || 200;
    const every = Math.max(1, Math.ceil((20 * decades) / height));
    return splits.map((v) => {
      if (!(v > 0)) return "";
      const e = Math.log10(v);
      if (!Number.isFinite(e) || Math.abs(e - Math.round(e)) > 1e-9) return "";
      if (Math.round(e) % every !== 0) return "";
      return v >= 1e-4 && v < 1e6 ? String(+v.toPrecision(1)) : "1e" + Math.round(e);
    });
  }

  const measurer = document.createElement("canvas").getContext("2d");
  function textWidth(text, font) {
    measurer.font = font || FONT;
    return measurer.measureText(text).width;
  }

  // Room for a vertical axis: its widest tick label, the ticks and the title.
  function axisSize(u, values, axisIdx, cycle) {
    const axis = u.axes[axisIdx];
    if (!values) return 50;
    let widest = 0;
    for (const v of values) if (v) widest = Math.max(widest, textWidth(v));
    void cycle;
    return Math.ceil(widest) + 14 + (axis.label ? 22 : 0);
  }

  function valueAxis(label, side, log) {
    const horizontal = side === 0 || side === 2;
    const axis = { label, side, font: FONT, labelFont: LABEL_FONT, values: log ? logTickLabels : tickLabels, gap: 4 };
    // Horizontal labels need the room of the widest of them between ticks.
    axis.space = horizontal ? 64 : 32;
    if (!horizontal) axis.size = axisSize;
    else axis.size = 52;
    return axis;
  }

  // Horizontal lines across a depth chart: excavation, water tables, supports.
  function depthMarks(marks) {
    return {
      hooks: {
        draw: [
          (u) => {
            const ctx = u.ctx;
            const { left, width } = u.bbox;
            ctx.save();
            ctx.font = 11 * devicePixelRatio + "px sans-serif";
            // Marks at one depth share one label.
            const labels = new Map();
            for (const m of marks) {
              if (m.depth === null || m.depth === undefined) continue;
              labels.set(m.depth, labels.has(m.depth) ? labels.get(m.depth) + ", " + m.label : m.label);
            }
            let lastY = null, lastRight = false;
            const inOrder = marks.slice().sort((a, b) => a.depth - b.depth);
            for (const m of inOrder) {
              if (m.depth === null || m.depth === undefined) continue;
              const y = u.valToPos(m.depth, "x", true);
              if (!(y >= u.bbox.top && y <= u.bbox.top + u.bbox.height)) continue;
              ctx.strokeStyle = m.colour;
              ctx.fillStyle = m.colour;
              ctx.lineWidth = devicePixelRatio;
              ctx.setLineDash(m.dash || []);
              ctx.beginPath();
              ctx.moveTo(left, y);
              ctx.lineTo(left + width, y);
              ctx.stroke();
              const label = labels.get(m.depth);
              if (label === undefined) continue;
              labels.delete(m.depth);
              // A label close below the one before goes to the other side.
              const near = lastY !== null && Math.abs(y - lastY) < 14 * devicePixelRatio && lastRight;
              lastRight = !near;
              lastY = y;
              ctx.fillText(label, near ? left + 4 : left + width - ctx.measureText(label).width - 4, y - 3);
            }
            ctx.restore();
          },
        ],
      },
    };
  }

  function problemMarks(p) {
    const marks = [{ depth: p.exc, label: "excavation", colour: MARKS.excavation, dash: [6, 3] }];
    if (p.wb !== null) marks.push({ depth: p.wb, label: "water behind", colour: MARKS.water, dash: [2, 3] });
    if (p.wf !== null) marks.push({ depth: p.wf, label: "water in front", colour: MARKS.water, dash: [2, 3] });
    for (const tb of p.tb) marks.push({ depth: tb.d, label: "tie back " + tb.k, colour: MARKS.tieback });
    for (const d of p.rs) marks.push({ depth: d, label: "restraint", colour: MARKS.restraint, dash: [1, 2] });
    return marks;
  }

  function chartBox(parent, title) {
    const box = el("figure", "chart");
    box.appendChild(el("figcaption", null, title));
    parent.appendChild(box);
    return box;
  }

  function record(u, title, kind) {
    charts.push({ u, title, kind });
  }

  // A chart of values against depth, depth increasing downward.
  function depthChart(parent, title, depthLabel, valueLabel, depths, series, marks, dec) {
    const box = chartBox(parent, title);
    const opts = {
      width: 400,
      height: 440,
      scales: { x: { time: false, ori: 1, dir: -1 }, y: { ori: 0, dir: 1 } },
      axes: [valueAxis(depthLabel, 3), Object.assign(valueAxis(valueLabel, 2), { scale: "y" })],
      series: [{ label: depthLabel, value: (u, v) => fmt(v, 2) }].concat(
        series.map((s, i) => ({
          label: s.label,
          stroke: s.colour || COLOURS[i % COLOURS.length],
          width: 2,
          dash: s.dash,
          points: { show: false },
          value: (u, v) => fmt(v, dec),
        })),
      ),
      legend: { live: true },
      cursor: { drag: { x: false, y: false } },
      plugins: marks ? [depthMarks(marks)] : [],
    };
    opts.axes[0].scale = "x";
    const u = new uPlot(opts, [depths].concat(series.map((s) => s.values)), box);
    record(u, title, "depth");
    return u;
  }

  function xyChart(parent, title, xLabel, yLabel, xs, series, options) {
    options = options || {};
    const box = chartBox(parent, title);
    const opts = {
      width: 400,
      height: 300,
      scales: { x: { time: false }, y: options.log ? { distr: 3, log: 10 } : {} },
      axes: [valueAxis(xLabel, 2), valueAxis(yLabel, 3, options.log)],
      series: [{ label: xLabel, value: (u, v) => fmt(v, options.xDec === undefined ? 3 : options.xDec) }].concat(
        series.map((s, i) => ({
          label: s.label,
          stroke: s.colour || COLOURS[i % COLOURS.length],
          width: s.width || 2,
          dash: s.dash,
          show: s.show !== false,
          spanGaps: true,
          points: { show: s.points !== false, size: 5 },
          value: (u, v) => fmt(v, options.yDec === undefined ? 3 : options.yDec),
        })),
      ),
      legend: { live: true },
    };
    if (options.xAxisIntegers) {
      opts.axes[0].values = (u, splits) => splits.map((v) => (Number.isInteger(v) ? String(v) : ""));
      opts.axes[0].space = 36;
    }
    const u = new uPlot(opts, [xs].concat(series.map((s) => s.values)), box);
    record(u, title, "xy");
    if (options.then) options.then(u, box);
    return u;
  }

  function problemTitle(p) {
    const own = p.title || p.heading || "";
    return (p.kind === "stage" ? "Stage " : "Problem ") + p.n + (own ? ": " + own : "");
  }

  function largestOf(values) {
    let at = -1;
    for (let i = 0; i < values.length; i++) {
      if (values[i] !== null && (at < 0 || Math.abs(values[i]) > Math.abs(values[at]))) at = i;
    }
    return at;
  }

  function summaryTable(parent, p) {
    const t = el("table", "summary");
    const add = (label, value) => {
      const tr = el("tr");
      tr.appendChild(el("th", null, label));
      tr.appendChild(el("td", null, value));
      t.appendChild(tr);
    };
    add("Outcome", (p.out || "not solved").replace(/_/g, " "));
    add("Iterations", String(p.it));
    if (p.st) {
      const u = p.u;
      for (const [key, name, unit, dec] of [["w", "deflection", u.deflection, p.dec.w], ["M", "moment", u.moment, p.dec.M], ["V", "shear", u.force, p.dec.V], ["p", "soil reaction", u.pressure, p.dec.p]]) {
        const at = largestOf(p.st[key]);
        if (at >= 0) add("Largest " + name, fmt(p.st[key][at], dec) + " " + unit + " at " + fmt(p.st.d[at], 2) + " " + u.depth);
      }
    }
    parent.appendChild(t);
    if (p.tb.length > 0 && p.ok && p.st) {
      const tt = el("table", "data tie-backs");
      const head = el("tr");
      for (const h of ["Tie back", "Depth (" + p.u.depth + ")", "Horizontal (" + p.u.force + ")", "Per tie back (" + p.u.tie_back_force + ")"]) head.appendChild(el("th", null, h));
      tt.appendChild(head);
      for (const tb of p.tb) {
        const tr = el("tr");
        tr.appendChild(el("td", null, String(tb.k)));
        tr.appendChild(el("td", null, fmt(tb.d, 2)));
        tr.appendChild(el("td", null, fmt(tb.H, p.dec.V)));
        tr.appendChild(el("td", null, fmt(tb.Fa, p.dec.tb)));
        tt.appendChild(tr);
      }
      parent.appendChild(tt);
    }
  }

  // The p-y curves along the wall: a few shown at first, the others one click
  // away in the legend; on demand each curve to its own largest resistance.
  function pyChart(grid, p) {
    const curves = p.py.filter((c) => c.y.length >= 2);
    if (curves.length === 0) return;
    const count = Math.min(5, curves.length);
    const shown = new Set();
    for (let i = 0; i < count; i++) shown.add(Math.round((i * (curves.length - 1)) / Math.max(1, count - 1)));
    const aligned = uPlot.join(curves.map((c) => [c.y, c.p]));
    const largest = curves.map((c) => c.p.reduce((m, v) => (v !== null && Math.abs(v) > m ? Math.abs(v) : m), 0));
    const own = aligned.slice(1).map((values, i) =>
      values.map((v) => (v === null || v === undefined || largest[i] === 0 ? v : v / largest[i])));
    // Curves of very different strength (rock beside soft soil) start each on
    // its own scale: on one scale the weak ones would lie flat on the axis.
    const strong = Math.max(...largest), weak = Math.min(...largest.filter((v) => v > 0));
    const ownAtFirst = weak > 0 && strong / weak > 20;
    const label = "p (" + p.u.curve_resistance + ")";
    const ownLabel = "p / largest p of the curve";
    xyChart(grid, "p-y curves", "y (" + p.u.curve_deflection + ")", ownAtFirst ? ownLabel : label, aligned[0],
      curves.map((c, i) => ({ label: fmt(c.d, 2) + " " + p.u.depth + " (station " + c.s + ")", values: ownAtFirst ? own[i] : aligned[i + 1], show: shown.has(i), points: false })),
      {
        xDec: p.dec.cy, yDec: ownAtFirst ? 3 : p.dec.cp,
        then: (u, box) => {
          const control = el("label", "control");
          const check = el("input");
          check.type = "checkbox";
          check.checked = ownAtFirst;
          control.appendChild(check);
          control.appendChild(document.createTextNode(" each curve to its own largest p"));
          check.addEventListener("change", () => {
            u.axes[1].label = check.checked ? ownLabel : label;
            u.setData([aligned[0]].concat(check.checked ? own : aligned.slice(1)));
          });
          box.appendChild(control);
        },
      });
  }

  function convergenceChart(grid, p) {
    if (p.hist.i.length === 0) return;
    // A change of zero has no place on a logarithmic scale.
    const changes = p.hist.c.map((v) => (v !== null && v > 0 ? v : null));
    const series = [{ label: "largest change", values: changes }];
    if (p.tol !== null && p.tol > 0) series.push({ label: "tolerance", values: p.hist.i.map(() => p.tol), colour: "#888888", dash: [5, 4], points: false, width: 1 });
    xyChart(grid, "Convergence", "iteration", "largest change (" + p.u.deflection + ")", p.hist.i, series, { log: true, xDec: 0, yDec: p.dec.w, xAxisIntegers: true });
  }

  // The soil profile beside the wall: layers by type, the water tables, the
  // excavation (in front of the wall, right), the tie backs and the surcharges.
  // A problem that ended on an input error has no profile to show.
  function soilProfile(grid, p) {
    if (!p.soil && p.exc === null) return;
    if (p.msg.some((m) => m[0] === "error")) return;
    const box = chartBox(grid, "Soil profile");
    const W = 300, H = 440, top = 34, bottomPad = 20;
    const layers = p.soil ? p.soil.layers : [];
    let bottom = p.st ? p.st.d[p.st.d.length - 1] : 0;
    if (p.soil && p.soil.bottom !== null) bottom = Math.max(bottom, p.soil.bottom);
    for (const l of layers) if (l[0] !== null) bottom = Math.max(bottom, Math.min(l[0], bottom * 1.5 || l[0]));
    if (!(bottom > 0)) bottom = 1;
    const y = (d) => top + ((H - top - bottomPad) * Math.max(0, Math.min(d, bottom))) / bottom;
    const ns = "http://www.w3.org/2000/svg";
    const svg = document.createElementNS(ns, "svg");
    svg.setAttribute("width", W);
    svg.setAttribute("height", H);
    svg.setAttribute("viewBox", "0 0 " + W + " " + H);
    const add = (tag, attrs, text) => {
      const e = document.createElementNS(ns, tag);
      for (const k in attrs) e.setAttribute(k, attrs[k]);
      if (text !== undefined) e.textContent = text;
      svg.appendChild(e);
      return e;
    };
    // The svg is measured as it is drawn: its labels keep clear of each other.
    box.appendChild(svg);
    const wallX = 170, left = 48, right = W - 6;
    let from = 0;
    const layerLabels = [];
    for (const l of layers) {
      const to = l[0] === null ? bottom : l[0];
      if (to > from) {
        add("rect", { x: left, y: y(from), width: right - left, height: y(to) - y(from), fill: SOIL_FILL[l[1]] || "#ddd", stroke: "#777", "stroke-width": 0.5 });
        layerLabels.push([y(from), y(to), l[2]]);
      }
      from = Math.max(from, to);
    }
    // In front of the wall, above the excavation, there is no soil.
    if (p.exc !== null && p.exc > 0) {
      add("rect", { x: wallX, y: y(0), width: right - wallX, height: y(p.exc) - y(0), fill: "#ffffff" });
      add("line", { x1: wallX, x2: right, y1: y(p.exc), y2: y(p.exc), stroke: MARKS.excavation, "stroke-width": 1.5, "stroke-dasharray": "6 3" });
      add("text", { x: right - 4, y: y(p.exc) - 4, "font-size": 11, "text-anchor": "end", fill: MARKS.excavation }, "excavation " + fmt(p.exc, 2) + " " + p.u.depth);
    }
    const water = (d, x1, x2, label) => {
      if (d === null) return;
      if (d > bottom) {
        // A water table below the drawing is named at its foot.
        add("text", { x: (x1 + x2) / 2, y: H - 4, "font-size": 11, "text-anchor": "middle", fill: MARKS.water }, "▽ " + label + " (below)");
        return;
      }
      add("line", { x1, x2, y1: y(d), y2: y(d), stroke: MARKS.water, "stroke-width": 1.5 });
      // Below its line: the excavation's label is above its own.
      add("text", { x: (x1 + x2) / 2, y: y(d) + 13, "font-size": 11, "text-anchor": "middle", fill: MARKS.water }, "▽ " + label);
    };
    water(p.wb, left, wallX, "water " + fmt(p.wb, 2));
    water(p.wf, wallX, right, "water " + fmt(p.wf, 2));
    const wallBottom = p.st ? p.st.d[p.st.d.length - 1] : bottom;
    add("line", { class: "wall", x1: wallX, x2: wallX, y1: y(0), y2: y(wallBottom), stroke: "#222", "stroke-width": 4 });
    for (const tb of p.tb) {
      add("line", { x1: wallX, x2: wallX - 70, y1: y(tb.d), y2: y(tb.d) + 24, stroke: MARKS.tieback, "stroke-width": 2 });
      add("text", { x: wallX - 72, y: y(tb.d) + 36, "font-size": 11, "text-anchor": "end", fill: MARKS.tieback }, "tie back " + tb.k);
    }
    const sur = p.soil ? p.soil.surcharges : [];
    if (sur.length > 0) add("text", { x: left, y: 14, "font-size": 11 }, "▼ " + sur.join(", "));
    add("text", { x: wallX - 4, y: 28, "font-size": 11, "text-anchor": "end" }, "backfill");
    add("text", { x: wallX + 4, y: 28, "font-size": 11 }, "excavation side");
    // The depth scale.
    const step = niceStep(bottom / 6);
    for (let d = 0; d <= bottom + 1e-9; d += step) {
      add("line", { x1: left - 4, x2: left, y1: y(d), y2: y(d), stroke: "#444" });
      add("text", { x: left - 6, y: y(d) + 4, "font-size": 11, "text-anchor": "end" }, fmt(d, step < 1 ? 1 : 0));
    }
    add("text", { x: 4, y: 14, "font-size": 11 }, p.u.depth);
    placeLayerLabels(svg, add, layerLabels, [left + 4, wallX - 4], [wallX + 4, right - 4]);
    const crowded = profileOverlaps(svg, wallX);
    status.profileOverlaps.push(...crowded);
    status.profiles++;
  }

  // The boxes of the labels of a profile, and of the wall, as drawn.
  function textBoxes(svg) {
    return [...svg.querySelectorAll("text")].map((t) => {
      const b = t.getBBox();
      return [b.x, b.y, b.x + b.width, b.y + b.height, t.textContent];
    });
  }

  function apart(a, b, gap) {
    return a[2] + gap <= b[0] || b[2] + gap <= a[0] || a[3] <= b[1] || b[3] <= a[1];
  }

  // Each layer is named in the first place within it that keeps clear of
  // every label already drawn and of the wall: on the backfill side, else in
  // front of the wall, at its top or lower down. A name too long for the
  // column goes on two lines; a layer too thin for its name keeps none (its
  // colour and the layers around it say what it is).
  function placeLayerLabels(svg, add, layerLabels, ...columns) {
    const ns = "http://www.w3.org/2000/svg";
    const lineHeight = 12;
    const taken = textBoxes(svg);
    const wall = svg.querySelector("line.wall");
    if (wall) {
      const x = Number(wall.getAttribute("x1"));
      taken.push([x - 2, Number(wall.getAttribute("y1")), x + 2, Number(wall.getAttribute("y2")), "the wall"]);
    }
    for (const [top, bottom, name] of layerLabels) {
      let placed = false;
      for (const [x1, x2] of columns) {
        for (const lines of [[name], splitInTwo(name)]) {
          if (placed || lines === null) continue;
          const first = top + 12;
          const text = add("text", { x: x1, y: first, "font-size": 11 });
          lines.forEach((line, i) => {
            const span = document.createElementNS(ns, "tspan");
            span.setAttribute("x", x1);
            if (i > 0) span.setAttribute("dy", lineHeight);
            span.textContent = line;
            text.appendChild(span);
          });
          // Measured once; lower places are the same box moved down.
          const b = text.getBBox();
          for (let shift = 0; !placed && b.y + b.height + shift <= bottom; shift += 4) {
            const box = [b.x, b.y + shift, b.x + b.width, b.y + b.height + shift, name];
            if (box[1] >= top && box[2] <= x2 && taken.every((t) => apart(box, t, 2))) {
              text.setAttribute("y", first + shift);
              taken.push(box);
              placed = true;
            }
          }
          if (!placed) text.remove();
        }
      }
    }
  }

  // A name of several words as two lines of about equal length, or null.
  function splitInTwo(name) {
    const words = name.split(" ");
    if (words.length < 2) return null;
    let best = 1;
    for (let k = 1; k < words.length; k++) {
      const a = words.slice(0, k).join(" ").length, b = words.slice(k).join(" ").length;
      const bestA = words.slice(0, best).join(" ").length, bestB = words.slice(best).join(" ").length;
      if (Math.max(a, b) < Math.max(bestA, bestB)) best = k;
    }
    return [words.slice(0, best).join(" "), words.slice(best).join(" ")];
  }

  // Labels of a drawn profile that run into each other or across the wall.
  function profileOverlaps(svg, wallX) {
    const found = [];
    const boxes = textBoxes(svg);
    for (let i = 0; i < boxes.length; i++) {
      for (let k = i + 1; k < boxes.length; k++) {
        if (!apart(boxes[i], boxes[k], 0)) found.push(boxes[i][4] + " | " + boxes[k][4]);
      }
    }
    // The wall's line from the top of the drawing down.
    const wall = svg.querySelector("line.wall");
    if (wall) {
      const w = [wallX - 2, Number(wall.getAttribute("y1")), wallX + 2, Number(wall.getAttribute("y2"))];
      for (const b of boxes) if (!apart(b, w, 0)) found.push(b[4] + " | the wall");
    }
    return found;
  }

  function niceStep(raw) {
    const e = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const m of [1, 2, 5, 10]) if (m * e >= raw) return m * e;
    return 10 * e;
  }

  function drawProblem(section, p) {
    const u = p.u;
    summaryTable(section, p);
    for (const m of p.msg) section.appendChild(el("p", "message " + m[0], m[1]));
    const grid = el("div", "charts");
    section.appendChild(grid);
    const depthLabel = "Depth (" + u.depth + ")";
    const marks = problemMarks(p);
    if (p.st) {
      const d = p.st.d;
      depthChart(grid, "Deflection", depthLabel, "Deflection (" + u.deflection + ")", d, [{ label: "deflection", values: p.st.w }], marks, p.dec.w);
      depthChart(grid, "Bending moment", depthLabel, "Moment (" + u.moment + ")", d, [{ label: "moment", values: p.st.M }], marks, p.dec.M);
      depthChart(grid, "Shear", depthLabel, "Shear (" + u.force + ")", d, [{ label: "shear", values: p.st.V }], marks, p.dec.V);
      depthChart(grid, "Soil reaction", depthLabel, "Soil reaction (" + u.pressure + ")", d, [{ label: "soil reaction", values: p.st.p }], marks, p.dec.p);
      depthChart(grid, "Bending stiffness", depthLabel, "EI (" + u.EI + ")", d, [{ label: "EI", values: p.st.EI }], marks, p.dec.EI);
    }
    if (p.ep.d.length > 1) {
      const order = p.ep.d.map((v, i) => i).sort((a, b) => p.ep.d[a] - p.ep.d[b]);
      depthChart(grid, "Earth pressure", depthLabel, "Net earth pressure (" + u.pressure + ")",
        order.map((i) => p.ep.d[i]), [{ label: "net pressure", values: order.map((i) => p.ep.q[i]) }], marks, p.dec.p);
    }
    pyChart(grid, p);
    convergenceChart(grid, p);
    soilProfile(grid, p);
  }

  // ---- staged runs --------------------------------------------------------------

  // The earth pressure of a stage at the station depths, by straight lines
  // between the profile's records; nothing outside the profile.
  function pressureAt(p, depths) {
    const order = p.ep.d.map((v, i) => i).sort((a, b) => p.ep.d[a] - p.ep.d[b]);
    const ds = order.map((i) => p.ep.d[i]), qs = order.map((i) => p.ep.q[i]);
    return depths.map((d) => {
      if (ds.length < 2 || d < ds[0] || d > ds[ds.length - 1]) return null;
      let k = 1;
      while (k < ds.length - 1 && ds[k] < d) k++;
      const span = ds[k] - ds[k - 1];
      if (!(span > 0)) return qs[k];
      const t = (d - ds[k - 1]) / span;
      return qs[k - 1] === null || qs[k] === null ? null : qs[k - 1] + t * (qs[k] - qs[k - 1]);
    });
  }

  function drawStages(section, stages, left) {
    const first = stages[0];
    const u = first.u;
    const depthLabel = "Depth (" + u.depth + ")";
    if (left.length > 0) section.appendChild(el("p", "message warning", "Stages on another station grid, left out of the envelopes: " + left.join(", ")));
    const depths = first.st.d;
    const quantities = [
      ["w", "Deflection", u.deflection, first.dec.w, (p) => p.st.w],
      ["M", "Moment", u.moment, first.dec.M, (p) => p.st.M],
      ["V", "Shear", u.force, first.dec.V, (p) => p.st.V],
      ["p", "Soil reaction", u.pressure, first.dec.p, (p) => p.st.p],
      ["ep", "Earth pressure", u.pressure, first.dec.p, (p) => pressureAt(p, depths)],
    ];
    // Every stage's dig level and tie backs, each tie back at the stage that adds it.
    const marks = [];
    for (const p of stages) marks.push({ depth: p.exc, label: "dig " + p.n, colour: MARKS.excavation, dash: [6, 3] });
    const tieBacks = new Map();
    for (const p of stages) for (const tb of p.tb) if (!tieBacks.has(tb.d)) tieBacks.set(tb.d, "tie back " + tb.k + " (stage " + p.n + ")");
    for (const [d, label] of tieBacks) marks.push({ depth: d, label, colour: MARKS.tieback });

    const extremes = el("table", "data envelope-extremes");
    const head = el("tr");
    for (const h of ["Quantity", "Largest", "at depth", "stage", "Smallest", "at depth", "stage"]) head.appendChild(el("th", null, h));
    extremes.appendChild(head);
    section.appendChild(extremes);
    const grid = el("div", "charts");
    section.appendChild(grid);
    for (const [key, name, unit, dec, values] of quantities) {
      const maxV = depths.map(() => null), minV = depths.map(() => null);
      const maxS = depths.map(() => 0), minS = depths.map(() => 0);
      for (const p of stages) {
        const v = values(p);
        for (let s = 0; s < depths.length; s++) {
          if (v[s] === null || v[s] === undefined) continue;
          if (maxV[s] === null || v[s] > maxV[s]) { maxV[s] = v[s]; maxS[s] = p.n; }
          if (minV[s] === null || v[s] < minV[s]) { minV[s] = v[s]; minS[s] = p.n; }
        }
      }
      let hi = -1, lo = -1;
      for (let s = 0; s < depths.length; s++) {
        if (maxV[s] !== null && (hi < 0 || maxV[s] > maxV[hi])) hi = s;
        if (minV[s] !== null && (lo < 0 || minV[s] < minV[lo])) lo = s;
      }
      if (hi < 0) continue;
      const tr = el("tr");
      tr.dataset.quantity = key;
      for (const text of [name + " (" + unit + ")", fmt(maxV[hi], dec), fmt(depths[hi], 2), String(maxS[hi]), fmt(minV[lo], dec), fmt(depths[lo], 2), String(minS[lo])]) tr.appendChild(el("td", null, text));
      extremes.appendChild(tr);
      depthChart(grid, name + " envelope", depthLabel, name + " (" + unit + ")", depths, [
        { label: "largest", values: maxV, colour: COLOURS[1] },
        { label: "smallest", values: minV, colour: COLOURS[0] },
      ], marks, dec);
    }
  }

  // The tie-back forces stage by stage: a table and two charts, horizontal per
  // length of wall and per tie back.
  function drawTieBackStages(section, stages) {
    const numbers = [];
    for (const p of stages) for (const tb of p.tb) if (!numbers.includes(tb.k)) numbers.push(tb.k);
    if (numbers.length === 0) return;
    numbers.sort((a, b) => a - b);
    const u = stages[0].u;
    section.appendChild(el("h3", null, "Tie-back forces by stage"));
    const t = el("table", "data");
    t.id = "tie-back-stages";
    const head = el("tr");
    head.appendChild(el("th", null, "Stage"));
    for (const k of numbers) {
      head.appendChild(el("th", null, "Tie back " + k + " horizontal (" + u.force + ")"));
      head.appendChild(el("th", null, "Tie back " + k + " per tie back (" + u.tie_back_force + ")"));
    }
    t.appendChild(head);
    const H = numbers.map(() => []), Fa = numbers.map(() => []);
    for (const p of stages) {
      const tr = el("tr");
      tr.appendChild(el("td", null, String(p.n)));
      numbers.forEach((k, j) => {
        const tb = p.tb.find((x) => x.k === k);
        const solved = tb && p.ok && p.st;
        const h = solved ? tb.H : null, f = solved ? tb.Fa : null;
        H[j].push(h);
        Fa[j].push(f);
        for (const [v, dec, kind] of [[h, p.dec.V, "H"], [f, p.dec.tb, "Fa"]]) {
          const td = el("td", null, fmt(v, dec));
          td.dataset.stage = p.n;
          td.dataset.tieBack = k;
          td.dataset.kind = kind;
          tr.appendChild(td);
        }
      });
      t.appendChild(tr);
    }
    section.appendChild(t);
    const grid = el("div", "charts");
    section.appendChild(grid);
    const xs = stages.map((p) => p.n);
    xyChart(grid, "Tie-back force, horizontal", "stage", "horizontal force (" + u.force + ")", xs,
      numbers.map((k, j) => ({ label: "tie back " + k, values: H[j] })), { xDec: 0, yDec: stages[0].dec.V, xAxisIntegers: true });
    xyChart(grid, "Tie-back force per tie back", "stage", "force per tie back (" + u.tie_back_force + ")", xs,
      numbers.map((k, j) => ({ label: "tie back " + k, values: Fa[j] })), { xDec: 0, yDec: stages[0].dec.tb, xAxisIntegers: true });
  }

  // ---- checks the page makes of itself --------------------------------------------

  // Pixels of a shown series' own colour: a chart whose lines were not drawn has none.
  function seriesPixels(u) {
    const ctx = u.ctx;
    const img = ctx.getImageData(0, 0, ctx.canvas.width, ctx.canvas.height).data;
    const wanted = u.series.slice(1).filter((s) => s.show !== false).map((s) => {
      const c = typeof s.stroke === "function" ? s.stroke(u, 1) : s.stroke;
      return [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)];
    });
    let count = 0;
    for (let i = 0; i < img.length; i += 4) {
      for (const w of wanted) {
        if (Math.abs(img[i] - w[0]) < 24 && Math.abs(img[i + 1] - w[1]) < 24 && Math.abs(img[i + 2] - w[2]) < 24 && img[i + 3] > 200) {
          count++;
          break;
        }
      }
    }
    return count;
  }

  // The tick labels of every axis as boxes on the page: two that overlap, or a
  // vertical axis whose labels reach its title, are a defect.
  function labelBoxes(u) {
    const found = { labels: 0, overlaps: [], crowded: [] };
    u.axes.forEach((axis, i) => {
      if (!axis.show && axis.show !== undefined) return;
      const splits = axis._splits || [], values = axis._values || [];
      const horizontal = axis.side === 0 || axis.side === 2;
      const scale = axis.scale || (i === 0 ? "x" : "y");
      const boxes = [];
      let widest = 0;
      splits.forEach((v, k) => {
        const text = values[k];
        if (!text) return;
        const w = textWidth(text);
        widest = Math.max(widest, w);
        const at = u.valToPos(v, scale);
        boxes.push(horizontal ? [at - w / 2, at + w / 2, text] : [at - 7, at + 7, text]);
      });
      found.labels += boxes.length;
      boxes.sort((a, b) => a[0] - b[0]);
      for (let k = 1; k < boxes.length; k++) {
        if (boxes[k][0] < boxes[k - 1][1] + 2) found.overlaps.push(boxes[k - 1][2] + " | " + boxes[k][2]);
      }
      if (!horizontal && axis.label && widest + 8 + 14 > axis._size) found.crowded.push(axis.label);
    });
    return found;
  }

  // ---- the page ---------------------------------------------------------------------

  const pending = new Map();
  let observer = null;

  function report() {
    status.charts = [];
    for (const c of charts) {
      const points = c.u.data.slice(1).reduce((n, s, i) => (c.u.series[i + 1].show === false ? n : n + s.filter((v) => v !== null && v !== undefined && Number.isFinite(v)).length), 0);
      const labels = labelBoxes(c.u);
      status.charts.push({ title: c.title, points, pixels: seriesPixels(c.u), labels: labels.labels, overlaps: labels.overlaps, crowded: labels.crowded });
    }
    document.getElementById("render-status").textContent = JSON.stringify(status);
  }

  function drawSection(section) {
    const draw = pending.get(section);
    if (!draw) return;
    pending.delete(section);
    if (observer) observer.unobserve(section);
    section.classList.remove("waiting");
    try {
      draw();
    } catch (e) {
      status.errors.push(String(e && e.stack ? e.stack : e));
    }
    status.drawn++;
  }

  function drawAll() {
    for (const section of [...pending.keys()]) drawSection(section);
  }

  function addSection(id, title, draw, indexList, indexText) {
    const section = el("section", "problem waiting");
    section.id = id;
    section.appendChild(el("h2", null, title));
    main.appendChild(section);
    pending.set(section, () => draw(section));
    const li = el("li");
    const a = el("a", null, indexText);
    a.href = "#" + id;
    li.appendChild(a);
    indexList.appendChild(li);
    return section;
  }

  // The stages of a staged run that the envelopes take (solved, on the first
  // stage's station grid), or null where there are none.
  function stagesOf(pageData) {
    if (!pageData.env) return null;
    const stages = pageData.problems.filter((p) => p.kind === "stage" && pageData.env.stages.includes(p.n) && p.st);
    return stages.length > 0 ? stages : null;
  }

  function stagesTitle(pageData) {
    return "Stages " + pageData.env.stages.join(", ") + ": envelopes and tie-back forces";
  }

  function drawStageSection(section, pageData) {
    drawTieBackStages(section, pageData.problems.filter((p) => p.kind === "stage"));
    drawStages(section, stagesOf(pageData), pageData.env.left);
  }

  function build() {
    document.getElementById("input-file").textContent = doc.input;
    document.getElementById("run-end").textContent =
      "Run: " + String(doc.end).replace(/_/g, " ") + (doc.error ? " — " + doc.error : "") +
      (doc.stop !== null && doc.stop !== undefined ? " (stop code " + (doc.stop || "none") + ")" : "");
    const nav = document.getElementById("index");
    const details = el("details");
    details.open = doc.problems.length <= 40;
    details.appendChild(el("summary", null, "Index: " + doc.problems.length + (doc.problems.length === 1 ? " problem" : " problems") + (doc.env ? " and the stages" : "")));
    const list = el("ol", "index");
    details.appendChild(list);
    nav.appendChild(details);
    doc.problems.forEach((p, i) => {
      const title = problemTitle(p);
      addSection("problem-" + (i + 1), title, (section) => drawProblem(section, p), list, title + " — " + (p.out || "not solved").replace(/_/g, " "));
    });
    status.problems = doc.problems.length;
    if (stagesOf(doc)) {
      addSection("stages", stagesTitle(doc), (section) => drawStageSection(section, doc), list,
        "Envelopes and tie-back forces over the stages");
    }
  }

  function finish() {
    report();
    status.state = "done";
    // Milliseconds from the start of the page's loading to its first drawing.
    status.ms = Math.round(performance.now());
    document.getElementById("render-status").textContent = JSON.stringify(status);
  }

  // Draws into `container` as the page draws a section of its own, and hands
  // back the charts drawn, each with its uPlot object `u` and its title; the
  // page's own list of charts keeps only the page's.
  function drawInto(container, title, draw) {
    const section = el("section", "problem");
    section.appendChild(el("h2", null, title));
    container.appendChild(section);
    const first = charts.length;
    draw(section);
    return charts.splice(first);
  }

  window.lumborCharts = {
    // Problem `p` of the page's data (page_data's "problems").
    drawProblem: (p, container) => drawInto(container, problemTitle(p), (section) => drawProblem(section, p)),
    // Whether the data holds stages to draw over, and their envelopes and
    // tie-back forces.
    hasStages: (pageData) => stagesOf(pageData) !== null,
    drawStages: (pageData, container) => drawInto(container, stagesTitle(pageData), (section) => drawStageSection(section, pageData)),
    seriesPixels,
  };
  if (!doc) return;

  try {
    build();
    const everything = location.hash === "#all" || location.hash === "#print" || !("IntersectionObserver" in window);
    if (everything) {
      drawAll();
    } else {
      observer = new IntersectionObserver((entries) => {
        for (const e of entries) if (e.isIntersecting) drawSection(e.target);
        requestAnimationFrame(() => requestAnimationFrame(report));
      }, { rootMargin: "800px 0px" });
      for (const section of pending.keys()) observer.observe(section);
    }
    // Printing takes every problem with its charts.
    window.addEventListener("beforeprint", drawAll);
    window.__lumborDrawAll = () => { drawAll(); report(); };
  } catch (e) {
    status.errors.push(String(e && e.stack ? e.stack : e));
  }
  // uPlot draws on the next animation frame.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    try {
      finish();
    } catch (e) {
      status.errors.push(String(e));
      document.getElementById("render-status").textContent = JSON.stringify(status);
    }
  }));
})();
