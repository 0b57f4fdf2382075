// Registry-wide checks over the one list of components: every listed TYPEnnn resolves through
// dlsym and is in the catalogue, the library defines no kernel operation, and descriptors have
// unique names and known unit codes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/descriptor.h"
#include "kernel/kernel.h"
#include "kernel/platform.h"

namespace {

// One entry of components.def, cut down to the columns the tests compare. The family pointer
// refers to a string literal made by the preprocessor, so it stays valid for the whole run and is
// not freed.
struct Listed {
  int type;
  const char* family;
};

// The list is built by including components.def with COMPONENT defined to turn each entry into a
// braced initialiser; an entry (611, steam, x) would become {611, "steam"}. The name argument is
// dropped. The static is filled on the first call and shared after that.
const std::vector<Listed>& listed() {
  static const std::vector<Listed> entries = {
#define COMPONENT(number, family, name) {number, #family},
#include "components/components.def"
#undef COMPONENT
  };
  return entries;
}

// Keeps the order of listed() and any duplicate number, so its size is the number of list entries,
// not of distinct types.
const std::vector<int>& listedTypes() {
  static const std::vector<int> types = [] {
    std::vector<int> numbers;
    for (const Listed& entry : listed()) numbers.push_back(entry.type);
    return numbers;
  }();
  return types;
}

// One ComponentLibrary shared by the tests, constructed on first use, so that happens inside a
// running test and not during static initialisation.
const vornax::ComponentLibrary& library() {
  static vornax::ComponentLibrary lib(VORNAX_COMPONENT_LIBRARY);
  return lib;
}

TEST(Registry, EveryListedTypeResolvesAndIsCatalogued) {
  ASSERT_FALSE(listedTypes().empty());
  // RTLD_NOLOAD gives a handle only if the library is already in the process, which depends on
  // whether an earlier test called library(); otherwise the next line loads it.
  void* handle = dlopen(VORNAX_COMPONENT_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) handle = dlopen(VORNAX_COMPONENT_LIBRARY, RTLD_NOW);
  ASSERT_NE(handle, nullptr) << dlerror();
  const VornaxCatalogue* catalogue = library().catalogue();
  ASSERT_NE(catalogue, nullptr);
  // The loop below finds listed types that the catalogue lacks; the equal count finds catalogue
  // entries that the list lacks.
  EXPECT_EQ(catalogue->count, static_cast<int>(listedTypes().size()));
  for (int type : listedTypes()) {
    const std::string symbol = "TYPE" + std::to_string(type);
    EXPECT_NE(dlsym(handle, symbol.c_str()), nullptr) << symbol;
    const VornaxDescriptor* d = library().descriptor(type);
    ASSERT_NE(d, nullptr) << type;
    // The entry point handed out must be the very address dlsym finds, so a type wired to another
    // component's function fails here.
    EXPECT_EQ(reinterpret_cast<void*>(library().entry(type)), dlsym(handle, symbol.c_str()));
  }
}

TEST(Registry, LibraryDefinesNoKernelOperation) {
  // The quotes keep a path with spaces in one piece, and 2>&1 puts nm's own errors into the
  // listing, where the assertion below prints them.
  const std::string command =
      std::string("nm -D --defined-only '") + VORNAX_COMPONENT_LIBRARY + "' 2>&1";
  // pclose runs as the deleter, so the pipe is also closed when an assertion returns early.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string listing;
  std::array<char, 512> line{};
  while (fgets(line.data(), line.size(), pipe.get())) listing += line.data();
  // Without this check a failed nm would leave a listing with no kernel names in it, and every
  // search below would pass.
  ASSERT_NE(listing.find(" T TYPE"), std::string::npos) << "empty or unreadable symbol list:\n"
                                                        << listing;
  for (const char* op : {"GETISVERSIONSIGNINGTIME",
                         "GETISLASTCALLOFSIMULATION",
                         "GETISENDOFTIMESTEP",
                         "GETISFIRSTCALLOFSIMULATION",
                         "GETISSTARTTIME",
                         "GETISREREADPARAMETERS",
                         "ERRORFOUND",
                         "GETCURRENTUNIT",
                         "GETCURRENTTYPE",
                         "GETSIMULATIONTIME",
                         "GETSIMULATIONTIMESTEP",
                         "GETCONVERGENCETOLERANCE",
                         "SETTYPEVERSION",
                         "SETNUMBEROFPARAMETERS",
                         "SETNUMBEROFINPUTS",
                         "SETNUMBEROFDERIVATIVES",
                         "SETNUMBEROFOUTPUTS",
                         "SETITERATIONMODE",
                         "SETNUMBERSTOREDVARIABLES",
                         "SETINPUTUNITS",
                         "SETOUTPUTUNITS",
                         "GETNUMBEROFPARAMETERS",
                         "GETNUMBEROFINPUTS",
                         "GETPARAMETERVALUE",
                         "GETINPUTVALUE",
                         "GETOUTPUTVALUE",
                         "SETOUTPUTVALUE",
                         "GETSTATICARRAYVALUE",
                         "SETSTATICARRAYVALUE",
                         "FOUNDBADPARAMETER",
                         "FOUNDBADINPUT",
                         "MESSAGES",
                         "STEAM_PROPERTIES",
                         "MOISTAIRPROPERTIES",
                         "INTERPOLATEDATA"}) {
    // The leading space and the newline make this a whole-name match: GETINPUTVALUE is not found
    // inside a longer symbol such as GETINPUTVALUES.
    EXPECT_EQ(listing.find(std::string(" ") + op + "\n"), std::string::npos) << op;
  }
}

// The name set lives for one call, so an input and an output may share a name. A failed ASSERT in
// the lambda leaves only the lambda, and the loops go on to the next variable.
void checkInterface(const VornaxDescriptor& d, const VornaxInterface& interface, const char* what) {
  std::set<std::string> names;
  auto check = [&](const VornaxVariable& v) {
    ASSERT_NE(v.name, nullptr);
    EXPECT_TRUE(names.insert(v.name).second)
        << "type " << d.type << " " << what << " name '" << v.name << "' repeats";
    EXPECT_TRUE(vornax::isKnownUnitCode(v.unit)) << "type " << d.type << " " << what << " '"
                                                 << v.name << "' has unit code '" << v.unit << "'";
    EXPECT_TRUE(v.meaning && *v.meaning) << v.name;
  };
  for (int i = 0; i < interface.fixedCount; ++i) check(interface.fixed[i]);
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    EXPECT_GT(group.countParameter, 0);
    for (int i = 0; i < group.variableCount; ++i) {
      EXPECT_NE(std::string(group.variables[i].name).find('#'), std::string::npos)
          << group.variables[i].name << " needs '#' for the port number";
      // Group names enter the same set as the fixed ones, with the '#' still unexpanded.
      check(group.variables[i]);
    }
  }
}

// The family a descriptor states (shown by `vornax list` and `describe`) is the folder the list
// puts the component in.
TEST(Registry, DescriptorFamilyIsTheListedFolder) {
  for (const Listed& entry : listed()) {
    const VornaxDescriptor* d = library().descriptor(entry.type);
    ASSERT_NE(d, nullptr) << entry.type;
    // Compares the characters, since the two strings come from separate binaries and their
    // pointers differ.
    EXPECT_STREQ(d->family, entry.family) << "type " << entry.type;
  }
}

TEST(Registry, DescriptorsHaveUniqueNamesAndKnownUnitCodes) {
  for (int type : listedTypes()) {
    const VornaxDescriptor* d = library().descriptor(type);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, type);
    EXPECT_TRUE(d->title && *d->title);
    EXPECT_TRUE(d->summary && *d->summary) << type;
    checkInterface(*d, d->inputs, "input");
    checkInterface(*d, d->outputs, "output");
    // parameters carry unit codes too where they have one; names must still be unique
    std::set<std::string> names;
    // Parameters bypass checkInterface, so this loop checks their names but not their unit codes
    // or meanings.
    for (int i = 0; i < d->parameters.fixedCount; ++i) {
      EXPECT_TRUE(names.insert(d->parameters.fixed[i].name).second) << d->parameters.fixed[i].name;
    }
  }
}

}  // namespace
