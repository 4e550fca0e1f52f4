/* The functions of this folder under the names the plugin calls them by:
   musl's sinf, cosf, sincosf, expf, atan2f, sqrtf and log, prefixed so that
   they never meet the C runtime's functions of the same names. */
#ifndef JQX_MUSL_MATH_H
#define JQX_MUSL_MATH_H

#ifdef __cplusplus
extern "C" {
#endif

float jqx_musl_sinf(float x);
float jqx_musl_cosf(float x);
void jqx_musl_sincosf(float x, float* sine, float* cosine);
float jqx_musl_expf(float x);
float jqx_musl_atan2f(float y, float x);
float jqx_musl_sqrtf(float x);
double jqx_musl_log(double x);

#ifdef __cplusplus
}
#endif

#endif
