// Refers to a function no library defines, so loading it with RTLD_NOW fails.
extern "C" int tvFixtureFunctionThatDoesNotExist();

extern "C" int tvFixtureEntry() { return tvFixtureFunctionThatDoesNotExist(); }
