# Writes the page's license page (OUT): koredit's copyright file (COPYRIGHT),
# then, for the runtime the WebAssembly module carries (Emscripten's own,
# libc++, libc++abi and musl libc), the copyright file of the emscripten
# package that built it and the Apache License it refers to.
function(escaped path var)
  if(EXISTS ${path})
    file(READ ${path} text)
  else()
    set(text "(${path} was not found where the page was built)")
  endif()
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

escaped(${COPYRIGHT} own)
escaped(/usr/share/doc/emscripten/copyright runtime)
escaped(/usr/share/common-licenses/Apache-2.0 apache)
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head><meta charset=\"utf-8\"><title>koredit: licenses</title></head>
<body>
<p><a href=\"index.html\">Back to koredit</a></p>
<h1>koredit</h1>
<pre>${own}</pre>
<h1>The runtime in the WebAssembly module</h1>
<p>The module is built with Debian's emscripten package and carries parts of
it: the Emscripten runtime, libc++, libc++abi and musl libc. Their copyright
and licenses, as the package gives them:</p>
<pre>${runtime}</pre>
<h2>Apache License 2.0</h2>
<pre>${apache}</pre>
</body>
</html>
")
