"""Helpers the bench scripts' Python parts share."""


def rss_kib(pid):
    """Resident memory of process pid in KiB (0 when it has gone)."""
    try:
        with open("/proc/%d/status" % int(pid)) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0
