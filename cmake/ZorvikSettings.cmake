# Build settings of the app. Only app/foundation/Const.cpp reads the header generated from them;
# every other piece of code asks Const. Deployments override them with -D on the cmake command
# line (or in a preset); the server and probe addresses can also be overridden at run time with
# ZORVIK_SERVER_URL / ZORVIK_PROBE_URL or --server / --probe.

# Content server base URL, ending in "/". Empty: the app serves its bundled sample site itself
# on 127.0.0.1 and uses that.
set(ZORVIK_SERVER_URL "" CACHE STRING "Content server base URL (ends with /); empty = embedded sample server")
# Reachability probe: any page that answers a GET quickly when the network is up. Empty: the
# content server's base URL is probed.
set(ZORVIK_PROBE_URL "" CACHE STRING "Reachability probe URL; empty = probe the content server")
set(ZORVIK_STORE_LINK "https://zorvik.app/get" CACHE STRING "Store link used in share texts and the rating prompt")
set(ZORVIK_PRIVACY_URL "https://zorvik.app/privacy" CACHE STRING "Privacy policy page")
set(ZORVIK_SONG_REQUEST_MAILBOX "songs@zorvik.app" CACHE STRING "Song-request mail fallback address")
# The colour keyed out of a theme's background video ("#RRGGBB").
set(ZORVIK_CHROMA_KEY_COLOR "#00FF00" CACHE STRING "Key colour of keyed background videos")
set(ZORVIK_PUSH_APP_ID "zorvik-desktop" CACHE STRING "Push-notification application identifier")

# Cipher passes and keys. Content prepared for the app must use the same values.
set(ZORVIK_TEST_PASS "5219473086143520" CACHE STRING "Pass for single encrypted catalogue values")
set(ZORVIK_HOMECONTENT_JSON_PASS "2916043785310642" CACHE STRING "Pass for whole encrypted catalogue files")
set(ZORVIK_THEME_BUNDLE_CRC_KEY "Tr8vNq2WxLp5ZsKc" CACHE STRING "Key reserved for bundle checksums")
set(ZORVIK_VIDEO_CROMA_COLOR_CODE "Hy3mDk71Fq5tRa9s" CACHE STRING "Reserved key")

# Largest total an archive from the server may unpack to (template and music archives); a larger
# one is refused before anything is written.
set(ZORVIK_MAX_ARCHIVE_BYTES "2147483648" CACHE STRING "Largest uncompressed total of a downloaded archive, in bytes")
