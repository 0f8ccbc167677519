"""Runs ViretaReceiver.exe under Wine with the WebView2 stand-in, as the end-to-end tests need.

Each run gets a fresh folder for LOCALAPPDATA, TEMP/TMP and ProgramData, a scenario file for
the stand-in and its transcript. Error boxes are read and dismissed from outside, by the
desktop helper, so the receiver runs exactly as it ships.
"""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

BUILD_DIR = os.environ.get('VIRETA_BUILD_DIR', '')
BIN_DIR = os.environ.get('VIRETA_BIN_DIR', '')
WINE_RUN = os.environ.get('VIRETA_WINE_RUN', '')
HELPER_DIR = os.path.join(BUILD_DIR, 'test-bin')
RECEIVER = os.path.join(BIN_DIR, 'ViretaReceiver.exe')
LAUNCH = os.path.join(HELPER_DIR, 'vireta_e2e_launch.exe')
DESKTOP = os.path.join(HELPER_DIR, 'vireta_e2e_desktop.exe')

INSTALLATION_ID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301'
LOG_LINE = re.compile(r'^(\d\d):(\d\d):(\d\d)  (.*)$')


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


class ReceiverRun:
    """One start of the receiver; use as a context manager so that it never outlives a test."""

    def __init__(self, tail=None, scenario=(), environment=None, installation_id_file=None, autostart=True):
        self.autostart = autostart
        self.folder = tempfile.mkdtemp(prefix='vireta-e2e-')
        self.local = os.path.join(self.folder, 'local')
        self.temp = os.path.join(self.folder, 'temp')
        self.program_data = os.path.join(self.folder, 'programdata')
        for folder in (self.local, self.temp, self.program_data):
            os.makedirs(folder)
        if installation_id_file is not None:
            os.makedirs(os.path.join(self.program_data, 'Vireta'))
            with open(os.path.join(self.program_data, 'Vireta', 'installation-id.txt'), 'wb') as f:
                f.write(installation_id_file)
        self.scenario_path = os.path.join(self.folder, 'scenario.txt')
        with open(self.scenario_path, 'w', encoding='utf-8') as f:
            f.write(''.join(line + '\n' for line in scenario))
        self.transcript_path = os.path.join(self.folder, 'transcript.jsonl')
        self.log_path = os.path.join(self.temp, 'vireta-receiver.log')
        self.variables = {
            'LOCALAPPDATA': windows_path(self.local),
            'TEMP': windows_path(self.temp),
            'TMP': windows_path(self.temp),
            'ProgramData': windows_path(self.program_data),
        }
        self.variables.update(environment or {})
        command = '"' + windows_path(RECEIVER) + '"'
        if tail is not None:
            command += ' ' + tail
        self.command = command
        self.process = None

    def __enter__(self):
        if self.autostart:
            self.start()
        return self

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.close_window()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def start(self):
        env = dict(os.environ)
        env['VIRETA_LAUNCH_COMMAND'] = self.command
        env['VIRETA_LAUNCH_ENV'] = '\n'.join(k + '=' + v for k, v in self.variables.items())
        env['VIRETA_WEBVIEW2_SCENARIO'] = windows_path(self.scenario_path)
        env['VIRETA_WEBVIEW2_TRANSCRIPT'] = windows_path(self.transcript_path)
        self.process = subprocess.Popen([WINE_RUN, LAUNCH], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait(self, timeout=60):
        """The receiver's exit code."""
        return self.process.wait(timeout=timeout)

    def read_box(self, timeout_ms=30000):
        """(owner window class, text) of the next "Vireta" box, which is then dismissed."""
        result = subprocess.run([WINE_RUN, DESKTOP, 'box', str(timeout_ms)], capture_output=True,
                                timeout=timeout_ms / 1000 + 30)
        if result.returncode != 0:
            return None
        owner, _, text = result.stdout.decode('utf-8').partition('\n')
        return owner, text

    def close_window(self, timeout_ms=20000):
        subprocess.run([WINE_RUN, DESKTOP, 'close', str(timeout_ms)], capture_output=True,
                       timeout=timeout_ms / 1000 + 30)

    def wait_for_log(self, message, timeout=30):
        """Waits until some log line starts with `message`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if any(line.startswith(message) for line in self.log_messages()):
                return True
            time.sleep(0.1)
        return False

    def log_bytes(self):
        try:
            with open(self.log_path, 'rb') as f:
                return f.read()
        except FileNotFoundError:
            return b''

    def log_messages(self):
        """The header line, then each line's message without its time stamp."""
        text = self.log_bytes().decode('utf-8')
        lines = text.split('\r\n')
        if lines and lines[-1] == '':
            lines.pop()
        out = lines[:1]
        for line in lines[1:]:
            match = LOG_LINE.match(line)
            out.append(match.group(4) if match else '<malformed> ' + line)
        return out

    def transcript(self):
        try:
            with open(self.transcript_path, encoding='utf-8') as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def calls(self, name=None):
        return [r for r in self.transcript() if 'call' in r and (name is None or r['call'] == name)]
