// Texts one a line, and the search of the leaves' names among them.

export class Lines {
  constructor(text, count) {
    this.text = text;
    this.start = new Uint32Array(count + 1);
    let at = 0;
    for (let i = 0; i < count; ++i) {
      this.start[i] = at;
      const end = text.indexOf('\n', at);
      at = end < 0 ? text.length + 1 : end + 1;
    }
    this.start[count] = at;
    this.count = count;
  }

  // The text in lower case, made once: a search of a million names is then one indexOf pass.
  get lower() {
    if (this.lowered === undefined) this.lowered = this.text.toLowerCase();
    return this.lowered;
  }

  get(i) { return i >= 0 && i < this.count ? this.text.slice(this.start[i], this.start[i + 1] - 1) : ''; }

  // The line that holds position `at` of the text.
  lineAt(at) {
    let low = 0, high = this.count - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.start[middle] <= at) low = middle; else high = middle - 1;
    }
    return low;
  }
}

// The leaves whose name holds `needle` in any letter case, as sorted leaf indices: `leafOf(line)`
// is the leaf index of the node of that line, -1 for an inner node. One pass of indexOf over
// the lower-cased text, a line found at most once; name by name where lower case changes a
// length.
export function findLeaves(lines, leafOf, needle) {
  const found = [];
  const lower = needle.toLowerCase();
  if (!lower) return new Int32Array(0);
  const all = lines.lower;
  if (all.length === lines.text.length) {
    for (let at = all.indexOf(lower); at >= 0;) {
      const line = lines.lineAt(at);
      const end = lines.start[line + 1] - 1;
      const hit = at + lower.length <= end && leafOf(line) >= 0;
      if (hit) found.push(leafOf(line));
      at = all.indexOf(lower, hit ? end + 1 : at + 1);
    }
  } else {
    for (let line = 0; line < lines.count; ++line)
      if (leafOf(line) >= 0 && lines.get(line).toLowerCase().includes(lower)) found.push(leafOf(line));
  }
  return Int32Array.from(found).sort();
}

// How many of the sorted `matches` lie in first..last.
export function countWithin(matches, first, last) {
  const lowerBound = (value) => {
    let low = 0, high = matches.length;
    while (low < high) { const m = (low + high) >> 1; if (matches[m] < value) low = m + 1; else high = m; }
    return low;
  };
  return lowerBound(last + 1) - lowerBound(first);
}
