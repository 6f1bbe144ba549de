# The authored graphics, compiled from the sources beside this file into the
# resource names the shared definition loads them by. Sets ZYN_GRAPHICS_ENTRIES.
include(${PROJECT_SOURCE_DIR}/cmake/ZynGraphics.cmake)
set(gfx ${CMAKE_CURRENT_LIST_DIR})
set(ZYN_GRAPHICS_ENTRIES "")

foreach(palette Military Default Red Blue Green)
  zyn_compile_graphics(ZYN_GRAPHICS_ENTRIES "../../../Gfx/Palettes/${palette}.pal" Palettes/${palette}.pal
                       palette ${gfx}/Palettes/Colors.txt ${gfx}/Palettes/${palette}.txt
                       DEPENDS ${gfx}/Palettes/PalIcons.txt)
endforeach()

zyn_compile_graphics(ZYN_GRAPHICS_ENTRIES "../../../Gfx/Brushes/brushes.bs" Brushes/brushes.bs
                     brushes ${gfx}/Brushes/brushes.txt)

# Every set depends on every drawing: sets may share one.
file(GLOB drawings CONFIGURE_DEPENDS ${gfx}/Imagesets/*.svg)
foreach(set autoscroll button buttonab buttonreal checkbox close csurface editbox frame globallight groupcaption
            history instancename listoutline palicon popup popup2 ruler screenshots scroller shadow shadowhard
            statusbar texture zynthar)
  zyn_compile_graphics(ZYN_GRAPHICS_ENTRIES "../../../Gfx/Imagesets/${set}.is" Imagesets/${set}.is
                       imageset ${gfx}/Imagesets/${set}.txt DEPENDS ${drawings})
endforeach()

foreach(font base base_b small small_b micro micro_b micro-sm micro-sm_b title title_b)
  zyn_compile_graphics(ZYN_GRAPHICS_ENTRIES "../../../Gfx/Fonts/${font}.fnt" Fonts/${font}.fnt
                       font ${gfx}/Fonts/Fonts.txt ${font} ${ZYN_DEJAVU_DIR})
endforeach()

# Programs that load the shipped shared definition (its tests and benchmarks)
# embed the same graphics in their own resource directory.
set(ZYN_GRAPHICS_ENTRIES "${ZYN_GRAPHICS_ENTRIES}" CACHE INTERNAL "The authored graphics: resource name, file, ...")
