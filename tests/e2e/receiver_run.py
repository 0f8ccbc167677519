"""Runs ViretaReceiver.exe under Wine with the WebView2 stand-in, as the end-to-end tests need.

Each run gets a fresh folder for LOCALAPPDATA, TEMP/TMP and ProgramData, a scenario file for
the stand-in and its transcript, and a folder of its own with the receiver and the stand-ins
that it loads from beside itself (WebView2Loader.dll, and MFReadWrite.dll when asked for),
as an installation would place them; the deliverables' folder holds no stand-in. Error boxes
are read and dismissed from outside, by the desktop helper, so the receiver runs exactly as it
ships.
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
SIM_BIN_DIR = os.environ.get('VIRETA_SIM_BIN_DIR', '')
WINE_RUN = os.environ.get('VIRETA_WINE_RUN', '')
HELPER_DIR = os.path.join(BUILD_DIR, 'test-bin')
RECEIVER = os.path.join(BIN_DIR, 'ViretaReceiver.exe')
WEBVIEW2_LOADER = os.path.join(SIM_BIN_DIR, 'WebView2Loader.dll')
# Not on any search path: it replaces Wine's own only beside the program it is placed with.
SINK_WRITER = os.path.join(BUILD_DIR, 'sim-beside', 'MFReadWrite.dll')
LAUNCH = os.path.join(HELPER_DIR, 'vireta_e2e_launch.exe')
DESKTOP = os.path.join(HELPER_DIR, 'vireta_e2e_desktop.exe')

INSTALLATION_ID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301'
USAGE_LINES = ('Virtual camera consumer started requesting frames',
               'Virtual camera consumer stopped requesting frames')
LOG_LINE = re.compile(r'^(\d\d):(\d\d):(\d\d)  (.*)$')


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def place(source, folder):
    """A link to (or else a copy of) `source` in `folder`."""
    target = os.path.join(folder, os.path.basename(source))
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)
    return target


class ReceiverRun:
    """One start of the receiver; use as a context manager so that it never outlives a test."""

    def __init__(self, tail=None, scenario=(), environment=None, installation_id_file=None, autostart=True,
                 loader=True, sink_writer=False, working_folder=None):
        """`loader`: WebView2Loader.dll beside the receiver; `sink_writer`: the MFReadWrite.dll
        stand-in too, whose transcript is `sink_transcript_path`; `working_folder`: the current
        folder the receiver starts in (default: the test's folder)."""
        self.autostart = autostart
        self.folder = tempfile.mkdtemp(prefix='vireta-e2e-')
        self.program_folder = os.path.join(self.folder, 'program')
        os.makedirs(self.program_folder)
        receiver = place(RECEIVER, self.program_folder)
        if loader:
            place(WEBVIEW2_LOADER, self.program_folder)
        if sink_writer:
            place(SINK_WRITER, self.program_folder)
        self.working_folder = working_folder or self.folder
        self.sink_transcript_path = os.path.join(self.folder, 'sink-writer.jsonl')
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
        self.pid_path = os.path.join(self.folder, 'receiver.pid')
        self.variables = {
            'LOCALAPPDATA': windows_path(self.local),
            'TEMP': windows_path(self.temp),
            'TMP': windows_path(self.temp),
            'ProgramData': windows_path(self.program_data),
        }
        if sink_writer:
            self.variables['VIRETA_MFREADWRITE_TRANSCRIPT'] = windows_path(self.sink_transcript_path)
        self.variables.update(environment or {})
        command = '"' + windows_path(receiver) + '"'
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
            try:
                self.close_window(timeout_ms=2000)
                self.process.wait(timeout=10)
            except (subprocess.TimeoutExpired, RuntimeError):
                subprocess.run([WINE_RUN, DESKTOP, 'kill', self.pid(timeout=1)], capture_output=True, timeout=30)
                self.process.wait(timeout=20)
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def start(self):
        env = dict(os.environ)
        env['VIRETA_LAUNCH_COMMAND'] = self.command
        env['VIRETA_LAUNCH_ENV'] = '\n'.join(k + '=' + v for k, v in self.variables.items())
        if os.path.exists(self.pid_path):
            os.remove(self.pid_path)
        env['VIRETA_LAUNCH_PID_FILE'] = windows_path(self.pid_path)
        env['VIRETA_WEBVIEW2_SCENARIO'] = windows_path(self.scenario_path)
        env['VIRETA_WEBVIEW2_TRANSCRIPT'] = windows_path(self.transcript_path)
        self.process = subprocess.Popen([WINE_RUN, LAUNCH], env=env, cwd=self.working_folder, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait(self, timeout=60):
        """The receiver's exit code."""
        return self.process.wait(timeout=timeout)

    def pid(self, timeout=30):
        """The receiver's Windows process id, which the launcher writes once it has started it."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                with open(self.pid_path) as f:
                    text = f.read()
                if text:
                    return text
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise RuntimeError('the receiver was not started')

    def read_box(self, timeout_ms=30000):
        """(owner window class, text) of this receiver's next "Vireta" box, then dismissed."""
        result = subprocess.run([WINE_RUN, DESKTOP, 'box', self.pid(), str(timeout_ms)], capture_output=True,
                                timeout=timeout_ms / 1000 + 30)
        if result.returncode != 0:
            return None
        owner, _, text = result.stdout.decode('utf-8').partition('\n')
        return owner, text

    def close_window(self, timeout_ms=20000):
        subprocess.run([WINE_RUN, DESKTOP, 'close', self.pid(), str(timeout_ms)], capture_output=True,
                       timeout=timeout_ms / 1000 + 30)

    def wait_for_transcript(self, predicate, timeout=30):
        """Waits until some transcript record satisfies `predicate`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if any(predicate(r) for r in self.transcript()):
                return True
            time.sleep(0.1)
        return False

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

    def log_messages(self, usage=False):
        """The header line, then each line's message without its time stamp. The camera usage
        lines only with `usage`: any test that pulls camera samples meanwhile makes them."""
        text = self.log_bytes().decode('utf-8')
        lines = text.split('\r\n')
        if lines and lines[-1] == '':
            lines.pop()
        out = lines[:1]
        for line in lines[1:]:
            match = LOG_LINE.match(line)
            message = match.group(4) if match else '<malformed> ' + line
            if usage or message not in USAGE_LINES:
                out.append(message)
        return out

    def transcript(self):
        try:
            with open(self.transcript_path, encoding='utf-8') as f:
                lines = f.read().split('\n')
        except FileNotFoundError:
            return []
        # The last line may still be in writing.
        return [json.loads(line) for line in lines[:-1] if line.strip()]

    def sink_writer_calls(self):
        """The MFReadWrite.dll stand-in's records, one per call."""
        try:
            with open(self.sink_transcript_path, encoding='utf-8') as f:
                lines = f.read().split('\n')
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in lines[:-1] if line.strip()]

    def calls(self, name=None):
        return [r for r in self.transcript() if 'call' in r and (name is None or r['call'] == name)]


class HeldName:
    """Takes a kernel object name with a mutex for as long as the context lasts."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        self.process = subprocess.Popen([WINE_RUN, DESKTOP, 'hold', self.name], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if self.process.stdout.readline().strip() != b'held':
            raise RuntimeError('could not take the name ' + self.name)
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()
        self.process.wait(timeout=20)
        self.process.stdout.close()
        return False
