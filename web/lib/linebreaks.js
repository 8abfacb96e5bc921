// Where a line of text may break, by Unicode's rules (UAX #14, the linebreak package):
// the positions (UTF-16 offsets) after which a line may end, the text's end left out.
// The web front end wraps its labels at these.
globalThis.dragonsLineBreaks = function (text) {
  const breaker = new DragonsLibs.LineBreaker(text);
  const out = [];
  for (let b = breaker.nextBreak(); b; b = breaker.nextBreak())
    if (b.position < text.length) out.push(b.position);
  return out;
};
