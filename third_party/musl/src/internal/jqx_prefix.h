/* Read before each file of this folder (-include): the C runtime's <math.h>
   for its types and macros, `hidden` (<features.h>, this folder's), then
   every name these files define or call mapped to a prefixed one. The files
   themselves stay as musl has them. */
#ifndef JQX_MUSL_PREFIX_H
#define JQX_MUSL_PREFIX_H

#include <math.h>

#include <features.h>
#include "../../jqx_musl_math.h"

#define sinf jqx_musl_sinf
#define cosf jqx_musl_cosf
#define sincosf jqx_musl_sincosf
#define expf jqx_musl_expf
#define atan2f jqx_musl_atan2f
#define sqrtf jqx_musl_sqrtf
#define log jqx_musl_log

#define atanf jqx_musl_atanf
#define floor jqx_musl_floor
#define scalbn jqx_musl_scalbn
float atanf(float x);
double floor(double x);
double scalbn(double x, int n);

#define __sindf jqx_musl_sindf
#define __cosdf jqx_musl_cosdf
#define __rem_pio2f jqx_musl_rem_pio2f
#define __rem_pio2_large jqx_musl_rem_pio2_large
#define __exp2f_data jqx_musl_exp2f_data
#define __log_data jqx_musl_log_data
#define __math_xflowf jqx_musl_math_xflowf
#define __math_oflowf jqx_musl_math_oflowf
#define __math_uflowf jqx_musl_math_uflowf
#define __math_divzero jqx_musl_math_divzero
#define __math_invalid jqx_musl_math_invalid

#endif
