// The choices of an annotated tree: which key labels the nodes, which colours the branches and
// which draws bars. The page's writer gives each key's label texts, colours, legend and bars;
// this only looks them up by node and lays the legend out.

import { Lines } from './search.js';

// The choices block as the writer gives it, each key's labels split into lines when first asked.
export function readChoices(json, count) {
  const keys = json.keys.map((k) => {
    let lines = null;
    let bars = null;
    return {
      key: k.key, nodes: k.nodes, numeric: k.numeric, legend: k.legend,
      label(id) {
        if (!lines) lines = new Lines(k.labels, count);
        return lines.get(id);
      },
      colour(id) {
        const at = id >= 0 && id < k.colours.length ? k.colours[id] : -1;
        return at >= 0 ? k.palette[at] : null;
      },
      get hasBars() { return k.bars.length > 0; },
      bar(id) {
        if (!bars) {
          bars = new Map();
          for (let i = 0; i + 2 < k.bars.length; i += 3) bars.set(k.bars[i], [k.bars[i + 1], k.bars[i + 2]]);
        }
        return bars.get(id) || null;
      },
    };
  });
  return { bar: json.bar, keys, chosen: json.chosen };
}

// The legend in the top right corner of the tree's part of the frame: a swatch and a text an
// entry, over a backing that hides the lines below it. Texts are candidates for the frame to
// place first; `marks` are drawn under them.
export function legendLayout({ title, entries, right, top, size, measure, bold, gap, background }) {
  const row = size + 4, swatch = size;
  const texts = [title, ...entries.map((e) => e.text)];
  const width = Math.max(...texts.map((t) => measure(t, size, bold))) + swatch + gap;
  const x = right - width - gap;
  const marks = [{ x: x - gap, y: top, width: width + 2 * gap, height: row * texts.length + gap, fill: background }];
  const candidates = [{ kind: 'legend', full: title, size, node: -1, x, y: top + row / 2 + gap / 2, priority: -1 }];
  entries.forEach((e, i) => {
    const y = top + row * (i + 1.5) + gap / 2;
    marks.push({ x, y: y - swatch / 2, width: swatch, height: swatch, fill: e.colour });
    if (e.text) candidates.push({ kind: 'legend', full: e.text, size, node: -1, x: x + swatch + gap, y, priority: -1 });
  });
  return { marks, candidates };
}
