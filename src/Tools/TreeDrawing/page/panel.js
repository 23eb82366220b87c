// The panel of the node under the pointer or last clicked: its text can be selected and copied,
// and its buttons copy the clade's names, fold, rotate and reroot.

import { leafCountText, summaryText } from './layout.js';

const MAX_PATH = 30;

// What is said of node v, one fact a line. `d` gives the tree as shaped now and its texts.
export function describe(d, v) {
  const { tree, rules } = d;
  const lines = [];
  if (tree.isLeaf(v)) lines.push(d.name(v));
  else lines.push((d.folded[v] ? 'folded: ' : '') + summaryText(rules, tree.leavesIn(v), d.name(tree.leafNode[tree.firstLeaf[v]]),
    d.name(tree.leafNode[tree.lastLeaf(v)])));
  lines.push('branch length: ' + (d.length(v) || 'none'));
  lines.push((rules.byLength ? 'from the root: ' : 'depth: ') + d.distance(v));
  if (d.label(v)) lines.push('label: ' + d.label(v));
  for (const [key, value] of d.annotations ? d.annotations(v) : []) lines.push(key + ': ' + value);
  return lines.join('\n');
}

// A node's line of the annotations block, "KEY=VALUE" apart by tabs, as [key, value] pairs; a key
// never holds "=", a value may.
export function annotationsOf(line) {
  if (!line) return [];
  return line.split('\t').map((pair) => {
    const at = pair.indexOf('=');
    return at < 0 ? [pair, ''] : [pair.slice(0, at), pair.slice(at + 1)];
  });
}

// The names on the way from the root to v, the unnamed nodes as their leaf counts.
export function pathOf(d, v) {
  const { tree, rules } = d;
  const path = [];
  for (let a = v; a >= 0; a = tree.parents[a]) path.push(a);
  path.reverse();
  const shown = path.length > MAX_PATH ? [...path.slice(0, MAX_PATH / 2), -1, ...path.slice(-MAX_PATH / 2)] : path;
  return shown.map((a) => (a < 0 ? '…' : d.name(a) || '(' + leafCountText(rules, tree.leavesIn(a)) + ')')).join(' › ');
}

export class Panel {
  constructor(element, actions) {
    this.element = element;
    this.actions = actions;
    this.node = -1;
    this.body = element.querySelector('#panel-text');
    const button = (id, act) => element.querySelector(id).addEventListener('click', () => { if (this.node >= 0) act(this.node); });
    button('#copy-names', (v) => this.copyNames(v));
    button('#panel-fold', (v) => actions.fold(v));
    button('#panel-rotate', (v) => actions.rotate(v));
    button('#panel-reroot', (v) => actions.reroot(v));
    this.show(-1);
  }

  // Shows node v (-1: none); `passing` for a hover, which leaves a clicked node's panel alone.
  show(v, passing = false) {
    if (passing && this.actions.selected() >= 0) return;
    const d = this.actions.details();
    if (v >= d.tree.n) v = -1;
    this.node = v;
    for (const b of this.element.querySelectorAll('button')) b.disabled = v < 0;
    if (v < 0) { this.body.textContent = 'Point at a node or click it to see it here.'; return; }
    const { tree } = d;
    const lines = [describe(d, v), 'leaves: ' + tree.leavesIn(v), 'path: ' + pathOf(d, v)];
    this.body.textContent = lines.join('\n');
    this.element.querySelector('#panel-fold').textContent = d.folded[v] ? 'Unfold' : 'Fold';
    this.element.querySelector('#panel-fold').disabled = tree.isLeaf(v);
    this.element.querySelector('#panel-rotate').disabled = tree.isLeaf(v);
    this.element.querySelector('#panel-reroot').disabled = v === 0;
  }

  text() { return this.body.textContent; }

  // The names of v's leaves, one a line, to the clipboard.
  copyNames(v) {
    const d = this.actions.details();
    const { tree } = d;
    const names = [];
    for (let k = tree.firstLeaf[v]; k <= tree.lastLeaf(v); ++k) names.push(d.name(tree.leafNode[k]));
    const text = names.join('\n') + '\n';
    this.copied = text;
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(() => fallbackCopy(text));
    else fallbackCopy(text);
  }
}

function fallbackCopy(text) {
  const area = document.createElement('textarea');
  area.value = text;
  document.body.appendChild(area);
  area.select();
  document.execCommand('copy');
  area.remove();
}
