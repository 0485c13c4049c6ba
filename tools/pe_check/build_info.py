"""What an installer says about itself in its version resource, for BUILDINFO and the media's name.

usage: build_info.py settings EXE     the build settings that the version resource records
       build_info.py media-name EXE   the name of the media's top folder: NAME-A.BB.DDDD
"""
import sys

import pe_file

# The version resource's language block, as app/resources/installer.rc.in writes it.
STRINGS = "040904B0"
# Build setting -> how to read it from the version resource.
SETTINGS = {
    "INSTALLER_VERSION": lambda info: ".".join(map(str, info.file_version)),
    "INSTALLER_APP_TITLE": lambda info: info.strings[STRINGS]["ProductName"],
    "INSTALLER_EXE_NAME": lambda info: info.strings[STRINGS]["InternalName"],
}


def version_info(path):
    resources = pe_file.read(path).resources()
    return pe_file.parse_version_info(next(data for (kind, _, _), data in resources.items()
                                           if kind == pe_file.RT_VERSION))


def settings(info):
    return ["%s=%s" % (name, read(info)) for name, read in SETTINGS.items()]


def media_name(info):
    strings = info.strings[STRINGS]
    return "%s-%s" % (strings["InternalName"], strings["FileVersion"])


COMMANDS = {"settings": settings, "media-name": lambda info: [media_name(info)]}


def main(argv):
    if len(argv) != 3 or argv[1] not in COMMANDS:
        print(__doc__.split("usage: ")[1].strip(), file=sys.stderr)
        return 2
    try:
        lines = COMMANDS[argv[1]](version_info(argv[2]))
    except (pe_file.PeError, StopIteration, KeyError) as error:
        print("%s: no version resource that names the installer (%r)" % (argv[2], error), file=sys.stderr)
        return 1
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
