// The leak checker of the sanitizer build (ASan's LeakSanitizer) reads its suppressions from this
// function in the program. Graphviz and the font libraries it loads for `vornax diagram` keep
// caches for the life of the process by design; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libgvc.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libpango\n"
         "leak:libcairo.so\n"
         "leak:libgvplugin\n"
         "leak:libcgraph.so\n";
}
