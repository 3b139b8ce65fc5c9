"""Firefox for the tests: a small Marionette client (standard library only), a free port, and the
preferences of a quiet test profile.

Marionette's wire form: each message is its length in bytes, a colon and JSON. The server speaks first
({"marionetteProtocol": 3, ...}); a command is [0, id, name, parameters], its answer [1, id, error, result].
"""
import json
import socket
import time

# Quiet: no first-run pages, no default-browser question, nothing fetched.
QUIET_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.captive-portal-service.enabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.startup.page": 0,
}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_user_js(path, prefs):
    """A profile's user.js setting prefs (a dict of preference names and values)."""
    with open(path, "w", encoding="utf-8") as f:
        for name, value in prefs.items():
            f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")


class MarionetteError(RuntimeError):
    pass


class Marionette:
    def __init__(self, port, timeout=60.0, alive=None):
        """Connects to 127.0.0.1:port, trying until timeout seconds have passed or alive() says false."""
        end = time.monotonic() + timeout
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.monotonic() > end or (alive is not None and not alive()):
                    raise MarionetteError(f"Marionette did not listen on port {port}") from None
                time.sleep(0.2)
        self.socket.settimeout(timeout)
        self.buffer = b""
        self.id = 0
        hello = self._read()
        if hello.get("marionetteProtocol") != 3:
            raise MarionetteError(f"Marionette speaks {hello}")

    def _read(self):
        while b":" not in self.buffer:
            self._fill()
        length, _, rest = self.buffer.partition(b":")
        self.buffer = rest
        while len(self.buffer) < int(length):
            self._fill()
        message, self.buffer = self.buffer[: int(length)], self.buffer[int(length) :]
        return json.loads(message)

    def _fill(self):
        data = self.socket.recv(65536)
        if not data:
            raise ConnectionError("Marionette closed the connection")
        self.buffer += data

    def command(self, name, parameters=None):
        self.id += 1
        data = json.dumps([0, self.id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(data)).encode() + b":" + data)
        kind, answer_id, error, result = self._read()
        if kind != 1 or answer_id != self.id:
            raise MarionetteError(f"Marionette answered {kind, answer_id} to {name}")
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result

    def value(self, name, parameters=None):
        """The command's result's "value", as most commands answer."""
        result = self.command(name, parameters)
        return result.get("value") if isinstance(result, dict) else result

    def close(self):
        self.socket.close()
