# The authored presets, compiled from the sources of the Resources folder into
# the resource names the library reads them by: the master registry's factory
# bank and the embedded default of the global item "routing-presets". Sets
# ZYN_PRESET_ENTRIES.
include(${PROJECT_SOURCE_DIR}/cmake/ZynPresets.cmake)
set(ZYN_PRESET_ENTRIES "")
zyn_compile_presets(ZYN_PRESET_ENTRIES FactoryROM.cbf FactoryROM.cbf bank ${CMAKE_CURRENT_LIST_DIR}/FactoryROM.txt)
zyn_compile_presets(ZYN_PRESET_ENTRIES AppDataGlobal_routing-presets routing-presets.alst list
                    ${CMAKE_CURRENT_LIST_DIR}/../AppData/routing-presets.txt)

# Programs that build instances from the shipped shared definition (its tests
# and benchmarks) embed the same presets in their own resource directory.
set(ZYN_PRESET_ENTRIES "${ZYN_PRESET_ENTRIES}" CACHE INTERNAL "The authored presets: resource name, file, ...")
