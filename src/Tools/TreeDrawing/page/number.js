// Numbers as the page writes them beside the pictures.

// The shortest text that reads back as `value`, fixed or with an exponent, whichever is shorter
// (fixed on a tie), the exponent of at least two digits: as C++'s std::to_chars writes it, so
// that the scale bar reads as in the pictures.
export function shortest(value) {
  if (!Number.isFinite(value)) return String(value);
  if (value === 0) return '0';
  const sign = value < 0 ? '-' : '';
  const [mantissa, exp] = Math.abs(value).toExponential().split('e');
  const exponent = Number(exp);
  const digits = mantissa.replace('.', '');
  const scientific = mantissa + 'e' + (exponent < 0 ? '-' : '+') + String(Math.abs(exponent)).padStart(2, '0');
  let fixed;
  if (exponent < 0) fixed = '0.' + '0'.repeat(-exponent - 1) + digits;
  else if (digits.length <= exponent + 1) fixed = digits + '0'.repeat(exponent + 1 - digits.length);
  else fixed = digits.slice(0, exponent + 1) + '.' + digits.slice(exponent + 1);
  return sign + (scientific.length < fixed.length ? scientific : fixed);
}

// `value` to `digits` significant digits, without trailing zeros: distances in the hover.
export function significant(value, digits) {
  if (!Number.isFinite(value)) return '';
  return String(Number(value.toPrecision(digits)));
}
