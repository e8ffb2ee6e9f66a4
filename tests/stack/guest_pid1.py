"""The guest's first process after the initramfs: runs guest_run.py with the run's folder, reaps
every orphan meanwhile (as an init must), keeps guest_run's exit status, and powers the guest off.

  guest_pid1.py RUN
"""
import os
import signal
import subprocess
import sys

run = sys.argv[1]
os.environ["PATH"] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
os.environ["HOME"] = "/root"
os.environ["LANG"] = "C.UTF-8"
here = os.path.dirname(os.path.abspath(__file__))
child = subprocess.Popen([sys.executable, os.path.join(here, "guest_run.py"), run])
while True:
    pid, status = os.wait()
    if pid == child.pid:
        break
print(f"radiolet-guest: the cases ended with status {os.waitstatus_to_exitcode(status)}", flush=True)
os.sync()
with open("/proc/sysrq-trigger", "w") as trigger:
    trigger.write("o")
# The power-off is done by the kernel's own worker; an init that ended meanwhile would panic.
while True:
    signal.pause()
