/* The catalogue of a component library: for every component its type number, family, title and the
 * descriptors of its parameters, inputs and outputs. The kernel reads it through
 * vornax_component_catalogue() to list and describe the components and to check model files; the
 * components declare their interfaces from the same tables, so the two cannot disagree.
 *
 * Plain C structures, so that a kernel and a library built apart still read one another.
 */
#ifndef VORNAX_FRAMEWORK_CATALOGUE_H
#define VORNAX_FRAMEWORK_CATALOGUE_H

#ifdef __cplusplus
extern "C" {
#endif

/* One parameter, input or output: snake_case name (stable, model files connect by it), unit code,
 * and meaning for people. */
typedef struct VornaxVariable {
  const char* name;
  const char* unit;
  const char* meaning;
} VornaxVariable;

/* A block of variables repeated once per port. Names carry '#' where the port number goes
 * ("injection#_flow" -> "injection2_flow"); countParameter is the parameter (from 1) that gives the
 * number of repetitions, at most maxCount. */
typedef struct VornaxGroup {
  const char* name;
  const VornaxVariable* variables;
  int variableCount;
  int countParameter;
  int maxCount;
} VornaxGroup;

/* Fixed variables first, then each group in turn. */
typedef struct VornaxInterface {
  const VornaxVariable* fixed;
  int fixedCount;
  const VornaxGroup* groups;
  int groupCount;
} VornaxInterface;

typedef struct VornaxDescriptor {
  int type;
  const char* family;
  const char* title;
  const char* summary;
  VornaxInterface parameters;
  VornaxInterface inputs;
  VornaxInterface outputs;
  int staticValues;
} VornaxDescriptor;

typedef void (*VornaxEntryPoint)(void);

typedef struct VornaxCatalogueEntry {
  const VornaxDescriptor* descriptor;
  VornaxEntryPoint entry;
} VornaxCatalogueEntry;

typedef struct VornaxCatalogue {
  int version; /* 1 */
  int count;
  const VornaxCatalogueEntry* entries;
} VornaxCatalogue;

#define VORNAX_CATALOGUE_SYMBOL "vornax_component_catalogue"
typedef const VornaxCatalogue* (*VornaxCatalogueFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
