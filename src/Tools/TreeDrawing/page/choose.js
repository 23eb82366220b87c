// What a frame draws: the subtrees that the screen has room for. Where the lines are at least
// the smallest readable row (rules.minNameRow), every subtree opens and every leaf is drawn with
// its name. Below that, a subtree opens, largest on the screen first, while it is at least two
// readable rows tall and the frame stays within a budget of what the screen can show; every
// other is one wedge, and children too short to read are drawn together, a run a wedge, as the
// pictures draw the root's runs. A folded subtree is always a wedge of its own. Nothing outside
// the screen is visited.

class Heap {
  constructor() { this.items = []; }
  get size() { return this.items.length; }
  push(item) {
    const a = this.items;
    a.push(item);
    for (let i = a.length - 1; i > 0;) {
      const p = (i - 1) >> 1;
      if (a[p].px >= a[i].px) break;
      [a[p], a[i]] = [a[i], a[p]];
      i = p;
    }
  }
  pop() {
    const a = this.items, first = a[0], last = a.pop();
    if (a.length > 0) {
      a[0] = last;
      for (let i = 0; ;) {
        const l = 2 * i + 1, r = l + 1;
        let m = i;
        if (l < a.length && a[l].px > a[m].px) m = l;
        if (r < a.length && a[r].px > a[m].px) m = r;
        if (m === i) break;
        [a[m], a[i]] = [a[i], a[m]];
        i = m;
      }
    }
    return first;
  }
}

// The first index in [low, high) whose value holds `test`, which holds from some index on.
export function firstWhere(low, high, test) {
  while (low < high) {
    const m = (low + high) >> 1;
    if (test(m)) high = m; else low = m + 1;
  }
  return low;
}

// An item: one node (`run` false) or the run of children a..b (positions in tree.children) of
// `node`; `px` its height on the screen.
export function choose({ tree, rows, folded, t, height, rules }) {
  const { children, childStart } = tree;
  const { top, span } = rows;
  const readable = rules.minNameRow;
  const firstRow = t.invertY(0), lastRow = t.invertY(height);
  const shown = [], opened = [];
  if (tree.n === 0 || top[0] + span[0] <= firstRow || top[0] >= lastRow) return { shown, opened };
  const closed = (v) => childStart[v + 1] === childStart[v] || folded[v];
  const nodeItem = (v) => ({ node: v, run: false, a: 0, b: 0, px: span[v] * t.ky });
  // The first child of v that ends below the top of the screen.
  const firstVisible = (v) => firstWhere(childStart[v], childStart[v + 1] - 1, (m) => top[children[m]] + span[children[m]] > firstRow);
  const short = readable / t.ky;
  const isShort = (c) => span[c] < short && !folded[c];

  function visibleChildren(v) {
    const end = childStart[v + 1];
    const items = [];
    for (let i = firstVisible(v); i < end && top[children[i]] < lastRow;) {
      const c = children[i];
      if (!isShort(c)) { items.push(nodeItem(c)); ++i; continue; }
      // The run: the short children that begin within a readable row from this one.
      const limit = top[c] + short;
      let j = firstWhere(i + 1, end, (m) => top[children[m]] >= limit) - 1;
      while (j > i && !isShort(children[j])) --j;
      for (let k = i + 1; k <= j; ++k) if (!isShort(children[k])) { j = k - 1; break; }
      if (j === i) items.push(nodeItem(c));
      else items.push({ node: v, run: true, a: i, b: j, px: (top[children[j]] + span[children[j]] - top[c]) * t.ky });
      i = j + 1;
    }
    return items;
  }

  // The deepest node whose subtree holds every line on the screen, from the root down; the nodes
  // above it whose lines reach the screen are opened. Zoomed into a caterpillar, the thousands
  // of nodes above the screen are passed over, not opened one by one.
  let start = 0;
  for (let v = 0; ;) {
    if (closed(v) || span[v] * t.ky < 2 * readable) { start = v; break; }
    const c = children[firstVisible(v)];
    if (top[c] > firstRow || top[c] + span[c] < lastRow) { start = v; break; }
    const first = children[childStart[v]], last = children[childStart[v + 1] - 1];
    const y = t.applyY(rows.row[v]);
    if ((y >= 0 && y <= height) || (t.applyY(rows.row[first]) < height && t.applyY(rows.row[last]) > 0)) opened.push(v);
    v = c;
  }
  const budget = t.ky >= readable ? Infinity : Math.max(60, Math.ceil(height / readable) * 2);
  const heap = new Heap();
  heap.push(nodeItem(start));
  let count = 1;
  while (heap.size > 0) {
    const item = heap.pop();
    const v = item.node;
    if (item.run || closed(v) || item.px < 2 * readable) { shown.push(item); continue; }
    const kids = visibleChildren(v);
    if (count + kids.length - 1 > budget) { shown.push(item); continue; }
    count += kids.length - 1;
    opened.push(v);
    for (const kid of kids) heap.push(kid);
  }
  return { shown, opened };
}
