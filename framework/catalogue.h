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

/* Streams (catalogue version 2): which variables of a component form one stream through a port.
 * A stream is a kind of flow, a direction (into or out of the unit) and up to four slots, each a
 * variable named by where it lives (input, output or parameter) and its name. The slots of each
 * kind, in order:
 *   water/steam: temperature TE1, pressure PR2, specific enthalpy SE1, mass flow MF1
 *   moist air:   temperature TE1, humidity ratio DM1 (none: dry air), mass flow of dry air MF1,
 *                pressure PR2 or PR4 (none: at the dead-state pressure)
 *   liquid:      temperature TE1, mass flow MF1, specific heat DM1 (none: water, 4.19 kJ/(kg K))
 *   power:       power PW1 (shaft or electric)
 *   heat:        heat rate PW1, temperature TE1 at which it crosses the unit's boundary (none: the
 *                surroundings, at the dead state)
 *   fuel:        the rate of energy released by the fuel PW1
 * A '#' in the stream's name and in its slot names stands for a port number: the stream is then
 * repeated for every port whose variables the unit has ("extraction#" over extraction1_flow, ...).
 * The role says which side of a plant's exergy account a stream leaving the plant falls on:
 * power and heat leaving are products, materials leaving are losses, unless the role says
 * otherwise. */
enum {
  VORNAX_STREAM_WATER_STEAM = 1,
  VORNAX_STREAM_MOIST_AIR = 2,
  VORNAX_STREAM_LIQUID = 3,
  VORNAX_STREAM_POWER = 4,
  VORNAX_STREAM_HEAT = 5,
  VORNAX_STREAM_FUEL = 6
};
enum { VORNAX_STREAM_IN = 1, VORNAX_STREAM_OUT = 2 };
enum {
  VORNAX_SLOT_NONE = 0,
  VORNAX_SLOT_INPUT = 1,
  VORNAX_SLOT_OUTPUT = 2,
  VORNAX_SLOT_PARAMETER = 3
};
enum { VORNAX_ROLE_USUAL = 0, VORNAX_ROLE_PRODUCT = 1, VORNAX_ROLE_LOSS = 2 };

#define VORNAX_STREAM_SLOTS 4

typedef struct VornaxStreamSlot {
  int from; /* VORNAX_SLOT_... */
  const char* name;
} VornaxStreamSlot;

typedef struct VornaxStream {
  int type; /* the component's type number */
  const char* name;
  int kind;
  int direction;
  int role;
  VornaxStreamSlot slots[VORNAX_STREAM_SLOTS];
} VornaxStream;

typedef struct VornaxCatalogue {
  int version; /* 1; 2 adds the streams */
  int count;
  const VornaxCatalogueEntry* entries;
  /* version 2 and later: every stream of every component, grouped by type in the order of the
   * entries */
  const VornaxStream* streams;
  int streamCount;
} VornaxCatalogue;

#define VORNAX_CATALOGUE_SYMBOL "vornax_component_catalogue"
typedef const VornaxCatalogue* (*VornaxCatalogueFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
