// The follower's page: asks for the sharing's code once, then draws every page the leader's
// program pushes over the WebSocket. The reader's own key shift and text size live in this
// browser; the chords arrive already transposed by the leader's program.
"use strict";

const minShift = -7;
const maxShift = 7;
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

function clampShift(n) {
  return Number.isFinite(n) ? Math.min(maxShift, Math.max(minShift, n)) : 0;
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
  $("next").textContent = "";
  setStatus(text || "", !!text);
  $("code").focus();
}

function connect() {
  clearTimeout(retryTimer);
  const code = store.get("code", "");
  if (!/^[0-9]{6}$/.test(code)) {
    askCode("");
    return;
  }
  ending = "";
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  const ws = new WebSocket(scheme + location.host + "/ws");
  socket = ws;
  ws.onopen = () => {
    ws.send(JSON.stringify({ type: "hello", code: code, shift: ownShift }));
  };
  ws.onmessage = (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (e) {
      return;
    }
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
  setStatus("接続が切れました。再接続しています…", true);
  retryTimer = setTimeout(connect, retryDelay);
  retryDelay = Math.min(retryDelay * 2, 4000);
}

function receive(message) {
  switch (message.type) {
    case "welcome":
      retryDelay = 500;
      sharingEnded = false;
      $("codeForm").hidden = true;
      $("controls").hidden = false;
      setStatus("");
      break;
    case "page":
      draw(message);
      break;
    case "refused":
      ending = "refused";
      sharingEnded = false;
      store.set("code", null);
      askCode("コードが違います。");
      break;
    case "wait":
      ending = "wait";
      store.set("code", null);
      askCode("コードの間違いが続いたため、" + message.seconds + " 秒待ってから入力してください。");
      break;
    case "full":
      ending = "full";
      $("controls").hidden = true;
      $("sheet").replaceChildren();
      setStatus("満員です。参加できるのは 32 人までです。空きを待っています…", true);
      break;
    case "stopped":
      ending = "stopped";
      sharingEnded = true;
      $("controls").hidden = true;
      setStatus("共有が終了しました。", true);
      break;
  }
}

function draw(page) {
  $("song").textContent = page.song;
  $("artist").textContent = page.artist;
  const shifts = [];
  if (page.shift !== 0)
    shifts.push("キー " + signed(page.shift));
  if (page.own !== 0)
    shifts.push("自分 " + signed(page.own));
  $("shift").textContent = shifts.join(" / ");
  $("pageNumber").textContent = page.pages > 0 ? page.page + " / " + page.pages : "";
  $("ownShift").textContent = page.own === 0 ? "0" : signed(page.own);
  $("next").textContent = page.next ? "次の曲: " + page.next : "";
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
    }
  }
  $("sheet").replaceChildren(...rows);
  fitCells();
  window.scrollTo(0, 0);
}

// Keeps chord names inside their cells and a quarter em apart, as the leader's screen does:
// side by side when they fit, smaller (down to minScale) when that makes them fit, otherwise
// one per line, shrunk as far as the widest name needs.
const minScale = 0.7;
const stackedMinScale = 0.5;
function fitCells() {
  for (const cell of document.querySelectorAll("#sheet .cell")) {
    cell.classList.remove("stacked", "tight");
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
      const scale = Math.max(stackedMinScale, (room / widest) * 0.98);
      cell.style.fontSize = em * scale + "px";
      if (widest * scale > room)
        cell.classList.add("tight");
    }
  }
}

function chordTable(cells) {
  const table = document.createElement("div");
  table.className = "chords";
  table.style.gridTemplateColumns = "repeat(" + Math.max(1, cells.length) + ", minmax(0, 1fr))";
  for (const cell of cells) {
    const div = document.createElement("div");
    if (cell === null) {
      div.className = "blank";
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

function changeShift(step) {
  ownShift = clampShift(ownShift + step);
  store.set("shift", ownShift);
  if (socket && socket.readyState === WebSocket.OPEN)
    socket.send(JSON.stringify({ type: "shift", shift: ownShift }));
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
  applySize();
  $("codeForm").addEventListener("submit", (event) => {
    event.preventDefault();
    const code = $("code").value.trim();
    if (!/^[0-9]{6}$/.test(code)) {
      setStatus("6 桁の数字を入力してください。", true);
      return;
    }
    store.set("code", code);
    $("code").value = "";
    setStatus("接続しています…");
    connect();
  });
  $("shiftDown").addEventListener("click", () => changeShift(-1));
  $("shiftUp").addEventListener("click", () => changeShift(1));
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
  connect();
});
