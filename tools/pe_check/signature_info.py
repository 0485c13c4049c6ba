"""Who signed an installer and when, for BUILDINFO: read from what `osslsigncode verify` printed
about it on standard input.

Prints the signer's subject, the issuer, the certificate's expiry and the time stamp's time and
authority, or "time stamp none" when the signature carries none and so stops verifying on the day
the certificate expires.
"""
import re
import sys


def _after(lines, heading):
    """The lines after the first one that is heading, or none."""
    for number, line in enumerate(lines):
        if line.strip() == heading:
            return lines[number + 1:]
    return []


def _first(lines, pattern):
    for line in lines:
        match = re.match(pattern, line.strip())
        if match:
            return match.group(1).strip()
    return None


def describe(text):
    lines = text.splitlines()
    signer = _after(lines, "Signer's certificate:")
    subject = _first(signer, r"Subject\s*:\s*(.*)")
    if subject is None:
        return None
    described = ["signer " + subject,
                 "issuer " + _first(signer, r"Issuer\s*:\s*(.*)"),
                 "certificate expires " + _first(signer, r"notAfter\s*:\s*(.*)")]
    stamped = _first(lines, r"Timestamp time:\s*(.*)")
    if stamped is None:
        described.append("time stamp none (not time-stamped): the signature stops verifying when the certificate expires")
    else:
        # The chain is listed from the root down; signer #0 is the time-stamping certificate.
        authority = _first(_after(_after(lines, "Timestamp verified using:"), "Signer #0:"), r"Subject\s*:\s*(.*)")
        described.append("time stamp %s by %s" % (stamped, authority))
    return described


def main():
    described = describe(sys.stdin.read())
    if described is None:
        print("signature_info.py: no signer's certificate in the verification's report", file=sys.stderr)
        return 1
    print("\n".join(described))
    return 0


if __name__ == "__main__":
    sys.exit(main())
