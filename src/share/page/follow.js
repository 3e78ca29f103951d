// The follower's page: asks for the sharing's code once, then draws every page the leader's
// program pushes over the WebSocket. The reader's own key shift, capo, notation, text size and
// diagram settings live in this browser; the chords arrive already transposed, written in the
// reader's notation and, when asked for, with their diagrams, all from the leader's program.
"use strict";

const minShift = -7;
const maxShift = 7;
const maxCapo = 11;
const notations = ["letters", "nashville", "roman", "german", "solfege"];
const sizes = [12, 14, 16, 18, 20, 24, 28, 32, 40];
const store = {
  get(key, fallback) {
    try {
      const value = localStorage.getItem("verlume." + key);
      return value === null ? fallback : value;
    } catch (e) {
      return fallback;
    }
  },
  set(key, value) {
    try {
      if (value === null)
        localStorage.removeItem("verlume." + key);
      else
        localStorage.setItem("verlume." + key, String(value));
    } catch (e) {
      // A browser that keeps nothing still follows; it asks again next time.
    }
  },
};

// Every text the page shows, in both languages; "{0}" stands for what is filled in.
const texts = {
  ja: {
    codeLabel: "リーダーの画面に表示されたコード（8 桁）",
    join: "参加",
    ownKey: "自分のキー",
    keyDown: "キーを下げる",
    keyUp: "キーを上げる",
    textSize: "文字",
    smaller: "文字を小さく",
    larger: "文字を大きく",
    reconnecting: "接続が切れました。再接続しています…",
    wrongCode: "コードが違います。",
    renewed: "共有が新しくなりました。コードを入れてください。",
    wait: "コードの間違いが続いたため、{0} 秒待ってから入力してください。",
    full: "満員です。参加できるのは 32 人までです。空きを待っています…",
    stopped: "共有が終了しました。",
    key: "キー {0}",
    own: "自分 {0}",
    next: "次の曲: {0}",
    enterCode: "8 桁の数字を入力してください。",
    connecting: "接続しています…",
    capo: "カポ {0}",
    guessed: "（推定）",
    diagrams: "コード図",
    diagramsToggle: "コード図",
    noDiagrams: "この曲にはコード図のあるコードがありません。",
    leftHanded: "左利き",
    capoChoice: "カポ",
    leaderCapo: "カポ: リーダー",
    noCapo: "カポなし",
    notation: "表記",
    letters: "コード名",
    nashville: "ナッシュビル",
    roman: "ローマ数字",
    german: "ドイツ式",
    solfege: "ドレミ",
  },
  en: {
    codeLabel: "Code shown on the leader's screen (8 digits)",
    join: "Join",
    ownKey: "My key",
    keyDown: "Key down",
    keyUp: "Key up",
    textSize: "Text",
    smaller: "Smaller text",
    larger: "Larger text",
    reconnecting: "Connection lost. Reconnecting…",
    wrongCode: "Wrong code.",
    renewed: "Sharing has restarted. Enter the new code.",
    wait: "Too many wrong codes. Wait {0} seconds, then enter the code again.",
    full: "Full: up to 32 people can join. Waiting for a free place…",
    stopped: "Sharing has ended.",
    key: "Key {0}",
    own: "Mine {0}",
    next: "Next: {0}",
    enterCode: "Enter the 8-digit code.",
    connecting: "Connecting…",
    capo: "Capo {0}",
    guessed: " (guessed)",
    diagrams: "Chord diagrams",
    diagramsToggle: "Diagrams",
    noDiagrams: "This song has no chords with diagrams.",
    leftHanded: "Left-handed",
    capoChoice: "Capo",
    leaderCapo: "Leader's capo",
    noCapo: "No capo",
    notation: "Chord names",
    letters: "Letters",
    nashville: "Nashville",
    roman: "Roman",
    german: "German",
    solfege: "Do-re-mi",
  },
};
// The browser's languages in order of preference: the first of Japanese and English decides,
// and English serves everyone who reads neither.
function chooseLanguage(languages) {
  for (const tag of languages) {
    const primary = String(tag).toLowerCase().split(/[-_]/)[0];
    if (primary === "ja" || primary === "en")
      return primary;
  }
  return "en";
}
const language = chooseLanguage(
  navigator.languages && navigator.languages.length ? navigator.languages
                                                    : [navigator.language || ""]);
function t(key, value) {
  const text = texts[language][key];
  return value === undefined ? text : text.replace("{0}", value);
}
// The page's own labels, named in the markup by their keys.
function applyTexts() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll("[data-text]"))
    element.textContent = t(element.dataset.text);
  for (const element of document.querySelectorAll("[data-label]"))
    element.setAttribute("aria-label", t(element.dataset.label));
}

const $ = (id) => document.getElementById(id);
let socket = null;
let retryDelay = 500;
let retryTimer = 0;
// Why the last connection ended: decides whether to reconnect by itself.
let ending = "";
// The leader ended sharing; until a new sharing lets this page in, failed attempts to reach it
// are no news and leave the message as it is.
let sharingEnded = false;
let ownShift = clampShift(parseInt(store.get("shift", "0"), 10));
let sizeIndex = clampSize(parseInt(store.get("size", String(sizes.indexOf(16))), 10));
// -1: the leader's capo.
let ownCapo = clampCapo(parseInt(store.get("capo", "-1"), 10));
let notation = notations.includes(store.get("notation", "")) ? store.get("notation", "") : "letters";
let showDiagrams = store.get("diagrams", "0") === "1";
let leftHanded = store.get("leftHanded", "0") === "1";
// Whether the code in use was just given (typed or scanned) rather than kept from before: a
// kept code that is refused belongs to an earlier sharing, not to a typing mistake.
let codeJustGiven = false;
const codePattern = /^[0-9]{8}$/;
// Below this width chord cells flow onto as many lines as they need.
const narrowWidth = 600;

function clampShift(n) {
  return Number.isFinite(n) ? Math.min(maxShift, Math.max(minShift, n)) : 0;
}
function clampCapo(n) {
  return Number.isFinite(n) ? Math.min(maxCapo, Math.max(-1, n)) : -1;
}
function clampSize(n) {
  return Number.isFinite(n) ? Math.min(sizes.length - 1, Math.max(0, n)) : sizes.indexOf(16);
}
function signed(n) {
  return n > 0 ? "+" + n : String(n);
}

function setStatus(text, problem) {
  const status = $("status");
  status.textContent = text;
  status.classList.toggle("problem", !!problem);
}

function askCode(text) {
  $("codeForm").hidden = false;
  $("controls").hidden = true;
  $("sheet").replaceChildren();
  drawDiagrams(null);
  $("next").textContent = "";
  setStatus(text || "", !!text);
  $("code").focus();
}

function connect() {
  clearTimeout(retryTimer);
  const code = store.get("code", "");
  if (!codePattern.test(code)) {
    askCode("");
    return;
  }
  ending = "";
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  const ws = new WebSocket(scheme + location.host + "/ws");
  socket = ws;
  ws.onopen = () => {
    // "acks": this page says when each page has come, so the leader sends the next one only
    // then, and a slow link always carries the newest.
    ws.send(JSON.stringify(Object.assign({ type: "hello", code: code, acks: true }, view())));
  };
  ws.onmessage = (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (e) {
      return;
    }
    if (message.type === "page")
      ws.send('{"type":"ack"}');
    receive(message);
  };
  ws.onclose = () => {
    if (socket !== ws)
      return;
    socket = null;
    closed();
  };
}

function closed() {
  switch (ending) {
    case "refused":
    case "wait":
      return; // the reader types the code again
    case "full":
      retryTimer = setTimeout(connect, 5000);
      return;
  }
  if (sharingEnded) {
    // A later sharing on the same address: look now and then.
    retryTimer = setTimeout(connect, 5000);
    return;
  }
  setStatus(t("reconnecting"), true);
  retryTimer = setTimeout(connect, retryDelay);
  retryDelay = Math.min(retryDelay * 2, 4000);
}

function receive(message) {
  switch (message.type) {
    case "welcome":
      codeJustGiven = false;
      retryDelay = 500;
      sharingEnded = false;
      $("codeForm").hidden = true;
      $("controls").hidden = false;
      setStatus("");
      break;
    case "page":
      // Only the newest page is drawn: a slow phone jumps to where the leader is.
      latestPage = message;
      if (!drawFrame)
        drawFrame = requestAnimationFrame(() => {
          drawFrame = 0;
          draw(latestPage);
        });
      break;
    case "refused":
    case "renewed":
      ending = "refused";
      sharingEnded = false;
      store.set("code", null);
      askCode(message.type === "refused" && codeJustGiven
        ? t("wrongCode")
        : t("renewed"));
      break;
    case "wait":
      ending = "wait";
      store.set("code", null);
      askCode(t("wait", message.seconds));
      break;
    case "full":
      ending = "full";
      $("controls").hidden = true;
      $("sheet").replaceChildren();
      drawDiagrams(null);
      setStatus(t("full"), true);
      break;
    case "stopped":
      ending = "stopped";
      sharingEnded = true;
      $("controls").hidden = true;
      setStatus(t("stopped"), true);
      break;
  }
}

let latestPage = null;
let drawFrame = 0;

function draw(page) {
  $("song").textContent = page.song;
  $("artist").textContent = page.artist;
  const shifts = [];
  if (page.shift !== 0)
    shifts.push(t("key", signed(page.shift)));
  if (page.own !== 0)
    shifts.push(t("own", signed(page.own)));
  if (page.capo > 0)
    shifts.push(t("capo", page.capo));
  // Numbers say nothing without the key they count from; a guessed one says so.
  if ((page.notation === "nashville" || page.notation === "roman") && page.key)
    shifts.push((page.notation === "roman" ? "I = " : "1 = ") + page.key +
      (page.inferred ? t("guessed") : ""));
  $("shift").textContent = shifts.join(" / ");
  $("pageNumber").textContent = page.pages > 0 ? page.page + " / " + page.pages : "";
  $("ownShift").textContent = page.own === 0 ? "0" : signed(page.own);
  $("next").textContent = page.next ? t("next", page.next) : "";
  document.title = page.song ? page.song + " - Verlume" : "Verlume";

  const rows = [];
  for (const row of page.rows) {
    if (row.k === "c") {
      const p = document.createElement("p");
      p.className = "comment";
      p.textContent = row.t;
      rows.push(p);
    } else if (row.k === "t") {
      const div = document.createElement("div");
      div.className = "text";
      div.textContent = row.t;
      rows.push(div);
    } else if (row.k === "h") {
      rows.push(chordTable(row.cells));
    } else if (row.k === "l") {
      rows.push(lyricLine(row.t, row.ch || []));
    } else if (row.k === "i") {
      const p = document.createElement("p");
      p.className = "info";
      p.textContent = row.t;
      rows.push(p);
    } else if (row.k === "b") {
      const pre = document.createElement("pre");
      pre.className = "tab";
      pre.textContent = row.t;
      rows.push(pre);
    }
  }
  $("sheet").replaceChildren(...rows);
  drawDiagrams(page.diagrams || null);
  fitCells();
  window.scrollTo(0, 0);
}

// A lyric line: each chord stands over the character it is played on. Each word is kept whole
// and may wrap to the next line; inside a word, a piece that starts at a chord is as wide as the
// wider of its chord and its letters, so two chords close together push the letters apart
// rather than overlap.
function lyricLine(text, chords) {
  const line = document.createElement("div");
  line.className = "lyric";
  const chars = [...text];
  // Positions count UTF-16 units, as the leader counts them.
  const at = new Map();
  for (const [position, name, annotation] of chords) {
    if (!at.has(position))
      at.set(position, []);
    at.get(position).push({ name: name, annotation: !!annotation });
  }
  let word = null;
  let piece = null;
  const newPiece = (chordList) => {
    piece = document.createElement("span");
    piece.className = "piece";
    const chord = document.createElement("span");
    chord.className = "over";
    for (const c of chordList || []) {
      const name = document.createElement("span");
      name.className = c.annotation ? "annotation" : "chord";
      name.textContent = c.name;
      chord.appendChild(name);
    }
    const words = document.createElement("span");
    words.className = "under";
    piece.append(chord, words);
    word.appendChild(piece);
  };
  const newWord = () => {
    word = document.createElement("span");
    word.className = "word";
    line.appendChild(word);
    piece = null;
  };
  let unit = 0;
  let afterSpace = true;
  for (let i = 0; i <= chars.length; ++i) {
    const ch = i < chars.length ? chars[i] : "";
    const chordList = at.get(unit);
    if (afterSpace && ch !== " " && ch !== "") {
      newWord();
      afterSpace = false;
    }
    if (!word)
      newWord();
    if (chordList) {
      newPiece(chordList);
      at.delete(unit);
    } else if (!piece) {
      newPiece(null);
    }
    if (ch === "")
      break;
    piece.lastChild.textContent += ch;
    if (ch === " ")
      afterSpace = true;
    unit += ch.length;
  }
  // Chords past the end of the words, in order.
  for (const [, chordList] of [...at.entries()].sort((a, b) => a[0] - b[0])) {
    newWord();
    newPiece(chordList);
  }
  return line;
}

// Keeps chord names inside their cells and a quarter em apart, as the leader's screen does:
// side by side when they fit, a little smaller (down to minScale: 14 px at the default 16) when
// that makes them fit, otherwise one per line. A table where even that is too narrow, and every
// table on a narrow screen, lets its cells flow onto as many lines as they need.
const minScale = 14 / 16;
function fitCells() {
  const narrow = window.innerWidth < narrowWidth;
  for (const table of document.querySelectorAll("#sheet .chords"))
    table.classList.toggle("flow", narrow);
  for (const cell of document.querySelectorAll("#sheet .cell")) {
    if (cell.parentElement.classList.contains("flow")) {
      cell.classList.remove("stacked");
      cell.style.fontSize = "";
      continue;
    }
    cell.classList.remove("stacked");
    cell.style.fontSize = "";
    const slots = [...cell.children];
    const style = getComputedStyle(cell);
    const room = cell.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const em = parseFloat(style.fontSize);
    if (room <= 0 || slots.length === 0)
      continue;
    const widths = slots.map((slot) => slot.getBoundingClientRect().width);
    const needed = widths.reduce((sum, w) => sum + w, 0) + 0.25 * em * (slots.length - 1);
    if (needed <= room)
      continue;
    if (needed * minScale <= room) {
      cell.style.fontSize = em * (room / needed) * 0.98 + "px";
      continue;
    }
    cell.classList.add("stacked");
    const widest = Math.max(...widths);
    if (widest > room) {
      const scale = Math.max(minScale, (room / widest) * 0.98);
      cell.style.fontSize = em * scale + "px";
      // A name is never broken: a table whose column is too narrow even so flows instead.
      if (widest * scale > room) {
        cell.style.fontSize = "";
        cell.classList.remove("stacked");
        cell.parentElement.classList.add("flow");
      }
    }
  }
}

function chordTable(cells) {
  const table = document.createElement("div");
  table.className = "chords";
  table.style.gridTemplateColumns = "repeat(" + Math.max(1, cells.length) + ", minmax(0, 1fr))";
  let last = cells.length - 1;
  while (last >= 0 && cells[last] === null)
    --last;
  for (const [index, cell] of cells.entries()) {
    const div = document.createElement("div");
    if (cell === null) {
      // The blanks that only fill the row up to its columns mean nothing once cells flow.
      div.className = index > last ? "blank filler" : "blank";
    } else {
      div.className = "cell";
      for (const text of cell) {
        const slot = document.createElement("span");
        slot.className = "slot";
        slot.textContent = text;
        div.appendChild(slot);
      }
    }
    table.appendChild(div);
  }
  return table;
}

// How this reader wants the page written, as the leader's program reads it.
function view() {
  return { shift: ownShift, capo: ownCapo, notation: notation, diagrams: showDiagrams };
}

function sendView() {
  if (socket && socket.readyState === WebSocket.OPEN)
    socket.send(JSON.stringify(Object.assign({ type: "view" }, view())));
}

function changeShift(step) {
  ownShift = clampShift(ownShift + step);
  store.set("shift", ownShift);
  sendView();
}

// The song's chords as diagrams, in a strip over the page: one box per shape, as the leader's
// program voiced it, drawn for the hand the reader plays with.
let shownDiagrams = null;
const svgNs = "http://www.w3.org/2000/svg";
function svg(name, attributes) {
  const element = document.createElementNS(svgNs, name);
  for (const [key, value] of Object.entries(attributes))
    element.setAttribute(key, String(value));
  return element;
}

function drawDiagrams(diagrams) {
  shownDiagrams = diagrams;
  const strip = $("diagrams");
  if (!diagrams || !showDiagrams) {
    $("diagramStrip").hidden = true;
    strip.replaceChildren();
    return;
  }
  const boxes = diagrams.chords.map(([name, shape, frets, barres]) =>
    diagramBox(name, shape, frets, barres));
  if (boxes.length === 0) {
    const none = document.createElement("p");
    none.className = "none";
    none.textContent = t("noDiagrams");
    boxes.push(none);
  }
  strip.replaceChildren(...boxes);
  $("diagramStrip").hidden = false;
}

function diagramBox(name, shape, frets, barres) {
  const box = document.createElement("figure");
  box.className = "diagram";
  const label = document.createElement("figcaption");
  label.className = "name";
  label.textContent = name;
  box.appendChild(label);

  const strings = frets.length;
  const played = frets.filter((f) => f > 0);
  const highest = played.length ? Math.max(...played) : 0;
  // Near the nut the nut is drawn; higher up the lowest fret is numbered instead.
  const base = highest <= 4 ? 1 : Math.min(...played);
  const rows = Math.max(4, highest - base + 1);
  const gap = 10;
  const fretHeight = 12;
  const left = 14;
  const top = 14;
  const width = left + gap * (strings - 1) + 8;
  const height = top + fretHeight * rows + 4;
  const x = (string) => left + gap * (leftHanded ? strings - 1 - string : string);
  const y = (fret) => top + fretHeight * (fret - base + 0.5);
  const drawing = svg("svg", { viewBox: "0 0 " + width + " " + height, role: "img",
    "aria-label": name });
  drawing.classList.toggle("mirrored", leftHanded);
  for (let s = 0; s < strings; ++s)
    drawing.appendChild(svg("line", { class: "string", x1: x(s), y1: top, x2: x(s),
      y2: top + fretHeight * rows }));
  for (let r = 0; r <= rows; ++r)
    drawing.appendChild(svg("line", { class: r === 0 && base === 1 ? "nut" : "fret",
      x1: left, y1: top + fretHeight * r, x2: left + gap * (strings - 1),
      y2: top + fretHeight * r }));
  if (base > 1) {
    const number = svg("text", { class: "base", x: 1, y: top + fretHeight * 0.8 });
    number.textContent = String(base);
    drawing.appendChild(number);
  }
  for (const [fret, from, to] of barres) {
    drawing.appendChild(svg("line", { class: "barre", x1: x(from), y1: y(fret), x2: x(to),
      y2: y(fret) }));
  }
  frets.forEach((fret, string) => {
    let mark;
    if (fret < 0) {
      mark = svg("text", { class: "muted", x: x(string), y: top - 3 });
      mark.textContent = "×";
    } else if (fret === 0) {
      mark = svg("circle", { class: "open", cx: x(string), cy: top - 6, r: 3 });
    } else {
      mark = svg("circle", { class: "finger", cx: x(string), cy: y(fret), r: 4 });
    }
    mark.dataset.string = String(string);
    drawing.appendChild(mark);
  });
  box.appendChild(drawing);
  if (shape) {
    const caption = document.createElement("div");
    caption.className = "shape";
    caption.textContent = shape;
    box.appendChild(caption);
  }
  return box;
}

function setToggle(button, on) {
  button.setAttribute("aria-pressed", on ? "true" : "false");
}

// The footer grows on a narrow screen: the page's end stays above it.
function keepEndAboveControls() {
  const controls = $("controls");
  document.body.style.paddingBottom = controls.hidden ? "" : controls.offsetHeight + 16 + "px";
}

function changeSize(step) {
  sizeIndex = clampSize(sizeIndex + step);
  store.set("size", sizeIndex);
  applySize();
}

function applySize() {
  document.documentElement.style.setProperty("--size", sizes[sizeIndex] + "px");
  fitCells();
}

document.addEventListener("DOMContentLoaded", () => {
  applyTexts();
  applySize();
  $("codeForm").addEventListener("submit", (event) => {
    event.preventDefault();
    const code = $("code").value.trim();
    if (!codePattern.test(code)) {
      setStatus(t("enterCode"), true);
      return;
    }
    store.set("code", code);
    codeJustGiven = true;
    $("code").value = "";
    setStatus(t("connecting"));
    connect();
  });
  $("shiftDown").addEventListener("click", () => changeShift(-1));
  $("shiftUp").addEventListener("click", () => changeShift(1));
  const capoChoice = $("capo");
  for (let fret = 1; fret <= maxCapo; ++fret)
    capoChoice.add(new Option(t("capo", fret), String(fret)));
  capoChoice.value = String(ownCapo);
  capoChoice.addEventListener("change", () => {
    ownCapo = clampCapo(parseInt(capoChoice.value, 10));
    store.set("capo", ownCapo);
    sendView();
  });
  const notationChoice = $("notation");
  notationChoice.value = notation;
  notationChoice.addEventListener("change", () => {
    notation = notations.includes(notationChoice.value) ? notationChoice.value : "letters";
    store.set("notation", notation);
    sendView();
  });
  setToggle($("diagramsToggle"), showDiagrams);
  setToggle($("leftHanded"), leftHanded);
  $("diagramsToggle").addEventListener("click", () => {
    showDiagrams = !showDiagrams;
    store.set("diagrams", showDiagrams ? "1" : "0");
    setToggle($("diagramsToggle"), showDiagrams);
    // Off at once; on when the next page brings them.
    if (!showDiagrams)
      drawDiagrams(null);
    sendView();
  });
  // Only the drawing changes: nothing to ask of the leader.
  $("leftHanded").addEventListener("click", () => {
    leftHanded = !leftHanded;
    store.set("leftHanded", leftHanded ? "1" : "0");
    setToggle($("leftHanded"), leftHanded);
    drawDiagrams(shownDiagrams);
  });
  if (window.ResizeObserver)
    new ResizeObserver(keepEndAboveControls).observe($("controls"));
  $("smaller").addEventListener("click", () => changeSize(-1));
  $("larger").addEventListener("click", () => changeSize(1));
  // A turned phone or a resized window gives the cells another width.
  let resizeFrame = 0;
  window.addEventListener("resize", () => {
    cancelAnimationFrame(resizeFrame);
    resizeFrame = requestAnimationFrame(fitCells);
  });
  // Names are measured in the chord face; measure again once it has loaded.
  if (document.fonts)
    document.fonts.ready.then(fitCells);
  // A scanned QR code brings the code after "#": taken, then wiped from the address bar and
  // the history, so that it never shows on screen or in a shared link.
  const given = /^#code=([0-9]{8})$/.exec(location.hash);
  if (given) {
    store.set("code", given[1]);
    codeJustGiven = true;
    history.replaceState(null, "", location.pathname);
  }
  connect();
});
