// A frame drawn on a canvas, and the same frame as an SVG document whose texts stay text.

export const fontOf = (rules, size, bold) => (bold ? 'bold ' : '') + size.toFixed(2) + 'px "' + rules.font + '", sans-serif';

export function paintCanvas(context, frame, rules) {
  const { width, height } = frame;
  context.fillStyle = rules.background;
  context.fillRect(0, 0, width, height);
  context.save();
  context.beginPath();
  context.rect(0, 0, width, height - (frame.scale ? rules.margin + rules.scaleBand : 0));
  context.clip();
  context.strokeStyle = rules.lineColour;
  context.lineWidth = frame.lineWidth;
  context.lineCap = 'square';
  for (const [colour, s] of strokesOf(frame, rules)) {
    context.strokeStyle = colour;
    context.beginPath();
    for (let k = 0; k < s.length; k += 4) { context.moveTo(s[k], s[k + 1]); context.lineTo(s[k + 2], s[k + 3]); }
    context.stroke();
  }
  context.strokeStyle = rules.lineColour;
  if (frame.bars && frame.bars.length) {
    context.globalAlpha = frame.barStyle.opacity;
    context.fillStyle = frame.barStyle.colour;
    for (const b of frame.bars) context.fillRect(b.x, b.y, b.width, b.height);
    context.globalAlpha = 1;
  }
  for (const w of frame.wedges) {
    context.beginPath();
    context.moveTo(w.tipX, w.tipY);
    context.lineTo(w.baseX, w.baseTop);
    context.lineTo(w.baseX, w.baseBottom);
    context.closePath();
    context.fillStyle = w.fill;
    context.fill();
    context.stroke();
  }
  for (const m of frame.marks) { context.fillStyle = m.fill; context.fillRect(m.x, m.y, m.width, m.height); }
  context.restore();
  context.direction = 'ltr';
  for (const text of frame.texts) {
    if (text.highlight) {
      context.fillStyle = text.highlight;
      context.fillRect(text.box.x - 2, text.box.y - 1, text.box.width + 4, text.box.height + 2);
    }
    context.font = fontOf(rules, text.size, text.bold);
    context.fillStyle = text.colour;
    context.textBaseline = text.baseline;
    context.fillText(text.text, text.x, text.y);
  }
  const bar = frame.scale;
  if (bar) {
    context.beginPath();
    context.moveTo(bar.x1, bar.y); context.lineTo(bar.x2, bar.y);
    context.moveTo(bar.x1, bar.y - bar.tick); context.lineTo(bar.x1, bar.y + bar.tick);
    context.moveTo(bar.x2, bar.y - bar.tick); context.lineTo(bar.x2, bar.y + bar.tick);
    context.lineWidth = rules.line;
    context.stroke();
    context.font = fontOf(rules, bar.size, rules.styles.scale.bold);
    context.fillStyle = bar.colour;
    context.textBaseline = 'middle';
    context.fillText(bar.text, bar.box.x, bar.y);
  }
}

// The segments grouped by colour, the lines' own colour first.
export function strokesOf(frame, rules) {
  const s = frame.segments;
  if (!frame.colours) return [[rules.lineColour, s]];
  const groups = new Map([[rules.lineColour, []]]);
  for (let k = 0; k < s.length; k += 4) {
    const colour = frame.colours[k / 4] || rules.lineColour;
    let group = groups.get(colour);
    if (!group) groups.set(colour, (group = []));
    group.push(s[k], s[k + 1], s[k + 2], s[k + 3]);
  }
  return [...groups];
}

const SVG = 'http://www.w3.org/2000/svg';
const fixed = (v) => (Math.round(v * 100) / 100).toString();

// The frame as an SVG document: built as elements and serialised, so that a name is only ever
// the content of a text element.
export function frameToSvg(frame, rules, title) {
  const doc = document.implementation.createDocument(SVG, 'svg', null);
  const svg = doc.documentElement;
  const make = (name, attributes, parent = svg) => {
    const element = doc.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
    parent.appendChild(element);
    return element;
  };
  svg.setAttribute('width', frame.width);
  svg.setAttribute('height', frame.height);
  svg.setAttribute('viewBox', '0 0 ' + frame.width + ' ' + frame.height);
  make('title', {}).textContent = title;
  make('rect', { x: 0, y: 0, width: frame.width, height: frame.height, fill: rules.background });
  const clip = make('clipPath', { id: 'tree' });
  make('rect', { x: 0, y: 0, width: frame.width, height: frame.height - (frame.scale ? rules.margin + rules.scaleBand : 0) }, clip);
  const tree = make('g', { 'clip-path': 'url(#tree)', stroke: rules.lineColour, 'stroke-width': frame.lineWidth, 'stroke-linecap': 'square' });
  for (const [colour, s] of strokesOf(frame, rules)) {
    let d = '';
    for (let k = 0; k < s.length; k += 4) d += 'M' + fixed(s[k]) + ' ' + fixed(s[k + 1]) + 'L' + fixed(s[k + 2]) + ' ' + fixed(s[k + 3]);
    if (d) make('path', colour === rules.lineColour ? { d, fill: 'none' } : { d, fill: 'none', stroke: colour }, tree);
  }
  for (const b of frame.bars || [])
    make('rect', { x: fixed(b.x), y: fixed(b.y), width: fixed(b.width), height: fixed(b.height), fill: frame.barStyle.colour,
      'fill-opacity': frame.barStyle.opacity, stroke: 'none' }, tree);
  for (const w of frame.wedges)
    make('path', { d: 'M' + fixed(w.tipX) + ' ' + fixed(w.tipY) + 'L' + fixed(w.baseX) + ' ' + fixed(w.baseTop) + 'L' + fixed(w.baseX) + ' ' + fixed(w.baseBottom) + 'Z', fill: w.fill }, tree);
  for (const m of frame.marks) make('rect', { x: fixed(m.x), y: fixed(m.y), width: fixed(m.width), height: fixed(m.height), fill: m.fill, stroke: 'none' }, tree);
  const text = (t, x, y, baseline) => {
    const element = make('text', { x: fixed(x), y: fixed(y), 'font-family': rules.font + ', sans-serif', 'font-size': fixed(t.size),
      fill: t.colour, 'dominant-baseline': baseline === 'middle' ? 'central' : 'alphabetic' });
    if (t.bold) element.setAttribute('font-weight', 'bold');
    element.textContent = t.text;
  };
  for (const t of frame.texts) {
    if (t.highlight) make('rect', { x: fixed(t.box.x - 2), y: fixed(t.box.y - 1), width: fixed(t.box.width + 4), height: fixed(t.box.height + 2), fill: t.highlight });
    text(t, t.x, t.y, t.baseline);
  }
  const bar = frame.scale;
  if (bar) {
    const ticks = 'M' + fixed(bar.x1) + ' ' + fixed(bar.y) + 'L' + fixed(bar.x2) + ' ' + fixed(bar.y) +
      'M' + fixed(bar.x1) + ' ' + fixed(bar.y - bar.tick) + 'L' + fixed(bar.x1) + ' ' + fixed(bar.y + bar.tick) +
      'M' + fixed(bar.x2) + ' ' + fixed(bar.y - bar.tick) + 'L' + fixed(bar.x2) + ' ' + fixed(bar.y + bar.tick);
    make('path', { d: ticks, stroke: rules.lineColour, 'stroke-width': rules.line, fill: 'none' });
    text({ text: bar.text, size: bar.size, colour: bar.colour, bold: rules.styles.scale.bold }, bar.box.x, bar.y, 'middle');
  }
  return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(doc) + '\n';
}
