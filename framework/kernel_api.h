/* The kernel operations that components call, with C linkage.
 *
 * Every argument passes by pointer; each text is followed, after the other arguments, by its length
 * (size_t, by value); logicals are int (0 false, anything else true); indices count from 1. The
 * component library leaves these symbols undefined and the loading kernel provides them. This list
 * is only ever appended to, so that component libraries built against an older list keep working.
 */
#ifndef VORNAX_FRAMEWORK_KERNEL_API_H
#define VORNAX_FRAMEWORK_KERNEL_API_H

#include <stddef.h>

#if defined(VORNAX_BUILDING_KERNEL)
#define VORNAX_KERNEL_OP __attribute__((visibility("default")))
#else
#define VORNAX_KERNEL_OP
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Kind of call. */
VORNAX_KERNEL_OP int GETISVERSIONSIGNINGTIME(void);
VORNAX_KERNEL_OP int GETISLASTCALLOFSIMULATION(void);
VORNAX_KERNEL_OP int GETISENDOFTIMESTEP(void);
VORNAX_KERNEL_OP int GETISFIRSTCALLOFSIMULATION(void);
VORNAX_KERNEL_OP int GETISSTARTTIME(void);
VORNAX_KERNEL_OP int GETISREREADPARAMETERS(void);
VORNAX_KERNEL_OP int ERRORFOUND(void);

/* Identity and time. */
VORNAX_KERNEL_OP int GETCURRENTUNIT(void);
VORNAX_KERNEL_OP int GETCURRENTTYPE(void);
VORNAX_KERNEL_OP double GETSIMULATIONTIME(void);
VORNAX_KERNEL_OP double GETSIMULATIONTIMESTEP(void);
VORNAX_KERNEL_OP double GETCONVERGENCETOLERANCE(void);

/* Declarations. */
VORNAX_KERNEL_OP void SETTYPEVERSION(const int* version);
VORNAX_KERNEL_OP void SETNUMBEROFPARAMETERS(const int* count);
VORNAX_KERNEL_OP void SETNUMBEROFINPUTS(const int* count);
VORNAX_KERNEL_OP void SETNUMBEROFDERIVATIVES(const int* count);
VORNAX_KERNEL_OP void SETNUMBEROFOUTPUTS(const int* count);
VORNAX_KERNEL_OP void SETITERATIONMODE(const int* mode);
VORNAX_KERNEL_OP void SETNUMBERSTOREDVARIABLES(const int* staticCount, const int* dynamicCount);
VORNAX_KERNEL_OP void SETINPUTUNITS(const int* index, const char* code, size_t codeLength);
VORNAX_KERNEL_OP void SETOUTPUTUNITS(const int* index, const char* code, size_t codeLength);
VORNAX_KERNEL_OP int GETNUMBEROFPARAMETERS(void);
VORNAX_KERNEL_OP int GETNUMBEROFINPUTS(void);

/* Values. */
VORNAX_KERNEL_OP double GETPARAMETERVALUE(const int* index);
VORNAX_KERNEL_OP double GETINPUTVALUE(const int* index);
VORNAX_KERNEL_OP double GETOUTPUTVALUE(const int* index);
VORNAX_KERNEL_OP void SETOUTPUTVALUE(const int* index, const double* value);
VORNAX_KERNEL_OP double GETSTATICARRAYVALUE(const int* index);
VORNAX_KERNEL_OP void SETSTATICARRAYVALUE(const int* index, const double* value);

/* Reports and messages. */
VORNAX_KERNEL_OP void FOUNDBADPARAMETER(const int* index, const char* severity, const char* text,
                                        size_t severityLength, size_t textLength);
VORNAX_KERNEL_OP void FOUNDBADINPUT(const int* index, const char* severity, const char* text,
                                    size_t severityLength, size_t textLength);
VORNAX_KERNEL_OP void MESSAGES(const int* errorNumber, const char* text, const char* severity,
                               const int* unit, const int* type, size_t textLength,
                               size_t severityLength);

/* Property and data services. */
VORNAX_KERNEL_OP void STEAM_PROPERTIES(const char* unitSystem, double* properties, const int* flag,
                                       int* status, size_t unitSystemLength);
VORNAX_KERNEL_OP void MOISTAIRPROPERTIES(const int* unit, const int* type, const int* unitSystem,
                                         const int* mode, const int* switchA, double* properties,
                                         const int* switchB, int* status);
VORNAX_KERNEL_OP void INTERPOLATEDATA(const int* logicalUnit, const int* independentCount,
                                      const int* valueCounts, const int* dependentCount,
                                      const double* point, double* results);

#ifdef __cplusplus
}
#endif

#endif
