// The library's one exported function: binds the plugin to the host and
// registers every table in the form this host generation understands.
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "plugin/module_form.h"
#include "plugin/registration.h"
#include "plugin/tables.h"
#include "simd/level.h"

int32_t ControlVersionFor(double v) {
  if (v >= 2013.04) return 13;
  if (v >= 2013.03) return 12;
  if (v >= 2013.0) return 11;
  if (v >= 2012.0) return 10;
  return 9;
}

bool UsesModuleForm(double v) { return v >= 2013.0 && v < 3000.0; }

uint32_t FixFlagWord(uint32_t f, double v) {
  if (v < 2020.02 && (f & 0x708u) == 0x308u) f = (f & ~0x30Cu) | 4u;
  if ((f & 0x40000u) != 0) {
    f &= ~0x40000u;
    // 0x40000 is retired; from 2010.029 on bit 4 stands in for it.
    if (v >= 2010.029) f |= 4u;
  }
  return f;
}

void FixFlags(REALmethodDefinition* methods, int64_t count) {
  if (methods == nullptr || count < 1) return;
  for (int64_t i = 0; i < count; ++i) {
    methods[i].mFlags = FixFlagWord(methods[i].mFlags, rbversion_rbversion);
  }
}

void FixFlags(REALproperty* properties, int64_t count) {
  if (properties == nullptr || count < 1) return;
  for (int64_t i = 0; i < count; ++i) {
    properties[i].flags = FixFlagWord(properties[i].flags, rbversion_rbversion);
  }
}

void FixFlags(REALclassDefinition* def) {
  if (def == nullptr) return;
  def->mFlags = FixFlagWord(def->mFlags, rbversion_rbversion);
  FixFlags(def->methods, def->methodCount);
  FixFlags(def->sharedMethods, def->sharedMethodCount);
  FixFlags(def->properties, def->propertyCount);
  FixFlags(def->sharedProperties, def->sharedPropertyCount);
}

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  // The kernels' level (and JQX_CPU_LEVEL) settled before any call.
  jqx::simd::Chosen();
  gResolver.store(resolver, std::memory_order_relaxed);
  // Asked of this resolver directly: the version decides everything below.
  rbversion_rbversion = 0.0;
  if (resolver != nullptr) {
    if (auto version = reinterpret_cast<REALGetRBVersionProc>(resolver("REALGetRBVersion"))) {
      rbversion_rbversion = version();
    }
  }
  const double v = rbversion_rbversion;
  CurrentREALControlVersion = ControlVersionFor(v);
  if (resolver == nullptr) return;

  if (auto registerVersion =
          reinterpret_cast<RegisterPluginVersionProc>(resolver("RegisterPluginVersion"))) {
    registerVersion(CurrentREALControlVersion);
  }
  const bool moduleForm = UsesModuleForm(v);

  FixFlags(&memBlkClassM);
  if (moduleForm) {
    if (memBlkClassM.methodCount > 0) RegisterExtensionModule(&memBlkClassM);
  } else {
    memBlkClassM.version = static_cast<uint32_t>(CurrentREALControlVersion);
    REALRegisterClassExtension(&memBlkClassM);
  }

  FixFlags(&MemClass);
  // The host lays instance data out in 16-byte steps.
  MemClass.dataSize = (MemClass.dataSize + 15u) & ~15u;
  MemClass.version = static_cast<uint32_t>(CurrentREALControlVersion);
  REALRegisterClass(&MemClass);

  FixFlags(globalsMethods, static_cast<int64_t>(kGlobalsMethodCount));
  if (moduleForm) {
    RegisterGlobalsModule(globalsMethods, kGlobalsMethodCount);
  } else {
    // The glue asks the resolver again for each record while it is missing.
    for (size_t i = 0; i < kGlobalsMethodCount; ++i) REALRegisterMethod(&globalsMethods[i]);
  }
}
