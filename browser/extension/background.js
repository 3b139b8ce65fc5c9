// The Quillory extension: the toolbar button and the shortcut "Add to Quillory" send the active tab to
// the vault through the native messaging host "com.korvath.quillory" (qlconnect.exe), whose port stays
// open while the browser runs. The host answers each page; the vault may ask for the active tab when
// its capture hot key is pressed. Nothing else passes: the vault never fills in a page's forms.
"use strict";

const HOST = "com.korvath.quillory";
const api = globalThis.browser ?? globalThis.chrome;
const ANSWER_TIMEOUT_MS = 60000;

let port = null;
let vaultConnected = false;
let nextId = 1;
const waiting = new Map(); // id of an "add" -> the function that takes its answer

function browserName() {
  const ua = navigator.userAgent;
  if (ua.includes("Firefox/")) return "Firefox";
  const brands = (navigator.userAgentData?.brands ?? []).map((b) => b.brand);
  for (const name of ["Microsoft Edge", "Brave", "Vivaldi", "Opera", "Google Chrome"])
    if (brands.includes(name)) return name === "Google Chrome" ? "Chrome" : name === "Microsoft Edge" ? "Edge" : name;
  if (ua.includes("Edg/")) return "Edge";
  if (ua.includes("Vivaldi/")) return "Vivaldi";
  return brands.includes("Chromium") || ua.includes("Chrome/") ? "Chromium" : "Browser";
}

function isWebAddress(url) {
  return typeof url === "string" && /^https?:\/\/[^/?#\\]/i.test(url);
}

async function activeTab() {
  const [tab] = await api.tabs.query({ active: true, lastFocusedWindow: true });
  return tab;
}

function show(message, ok) {
  api.action.setBadgeText({ text: ok ? "" : "!" });
  api.action.setTitle({ title: ok ? "Add to Quillory" : message });
  try {
    const shown = api.notifications?.create({
      type: "basic",
      iconUrl: api.runtime.getURL("icon-48.png"),
      title: "Quillory",
      message,
    });
    shown?.catch?.(() => {});
  } catch (e) {
    // No notifications here: the button's title and badge say it.
  }
}

function settle(id, answer) {
  const take = waiting.get(id);
  if (!take) return false;
  waiting.delete(id);
  take(answer);
  return true;
}

async function onMessage(m) {
  if (m.type === "status") {
    vaultConnected = m.vault === true;
  } else if (m.type === "getTab") {
    const tab = await activeTab();
    const answer = { type: "tab", request: m.request };
    if (tab && isWebAddress(tab.url)) Object.assign(answer, { url: tab.url, title: tab.title ?? "" });
    port?.postMessage(answer);
  } else if (m.type === "result") {
    if (!settle(m.id, m)) show(m.message, m.ok);
  }
}

function connect() {
  if (port) return port;
  port = api.runtime.connectNative(HOST);
  port.onMessage.addListener((m) => void onMessage(m));
  port.onDisconnect.addListener(() => {
    const error = api.runtime.lastError?.message ?? port?.error?.message ?? "";
    port = null;
    vaultConnected = false;
    const text = "The Quillory connection is not installed or has stopped. Install Quillory again." +
      (error ? " (" + error + ")" : "");
    for (const id of [...waiting.keys()]) settle(id, { type: "result", id, ok: false, message: text });
    setTimeout(connect, 5000);
  });
  port.postMessage({ type: "hello", browser: browserName() });
  return port;
}

// What the toolbar button and the shortcut do; resolves with the host's answer.
async function addToQuillory(tab) {
  tab = tab ?? (await activeTab());
  if (!tab || !isWebAddress(tab.url)) {
    const answer = { ok: false, message: "Only web pages (http:// and https://) can be added to Quillory." };
    show(answer.message, false);
    return answer;
  }
  const id = String(nextId++);
  const answer = new Promise((resolve) => {
    waiting.set(id, resolve);
    setTimeout(() => settle(id, { type: "result", id, ok: false, message: "Quillory did not answer." }),
      ANSWER_TIMEOUT_MS);
  });
  connect().postMessage({ type: "add", id, url: tab.url, title: tab.title ?? "" });
  const result = await answer;
  show(result.message, result.ok);
  return result;
}

api.action.onClicked.addListener((tab) => void addToQuillory(tab));
api.commands.onCommand.addListener((command) => {
  if (command === "add-to-quillory") void addToQuillory();
});
globalThis.addToQuillory = addToQuillory;
connect();
