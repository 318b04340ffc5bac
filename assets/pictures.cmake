# The pictures compiled into the program, one entry per picture:
#   "<C++ global>|<file in assets/>|<name the pages look it up by>"
# The C++ global is an ASCII identifier; the lookup name may hold Chinese
# characters (src/ui/pictures.h lists the pairs).
set(VDX_PICTURES
  "TARVO_logoBytes|TARVO_logo.png|TARVO_logoBytes"
  "mainIconBytes|mainIcon.ico|mainIconBytes"
  "lampBytes|lamp.png|lampBytes"
  "controlPanelBytes|controlPanel.png|原图修改Bytes"
  "controlPanel_cnBytes|controlPanel_cn.png|原图修改_cnBytes"
  "dialKnobBytes|dialKnob.png|原图修改_绿点Bytes"
  "range_750Bytes|range_750.png|range_750Bytes"
  "range_1000Bytes|range_1000.png|range_1000Bytes"
  "range_1500Bytes|range_1500.png|range_1500Bytes"
  "range_3000Bytes|range_3000.png|range_3000Bytes"
  "listSidePanelBytes|listSidePanel.png|二页侧边栏Bytes"
  "listSidePanel_cnBytes|listSidePanel_cn.png|二页侧边栏_cnBytes"
  "treeGlyphsBytes|treeGlyphs.png|展开符Bytes"
  "btn_NULLBytes|btn_NULL.png|btn_NULLBytes"
)
foreach(button RUN_FWD RUN_REV JOG_FWD JOG_REV STOP COAST_STOP Decelerate_STOP RESET Reset2 Upload Download Save)
  list(APPEND VDX_PICTURES "btn_${button}Bytes|btn_${button}.png|btn_${button}Bytes"
                           "btn_${button}_cnBytes|btn_${button}_cn.png|btn_${button}_cnBytes")
endforeach()

# Pictures drawn also at twice the pixels for high-density screens, by their
# C++ global: the file beside the picture's own, "@2x" before ".png"
# (lamp@2x.png). The program picks it by the screen's device pixel ratio.
set(VDX_PICTURES_2X
  lampBytes controlPanelBytes controlPanel_cnBytes dialKnobBytes
  range_750Bytes range_1000Bytes range_1500Bytes range_3000Bytes
  listSidePanelBytes listSidePanel_cnBytes btn_NULLBytes
)
foreach(button RUN_FWD RUN_REV JOG_FWD JOG_REV STOP COAST_STOP Decelerate_STOP RESET Reset2 Upload Download Save)
  list(APPEND VDX_PICTURES_2X "btn_${button}Bytes" "btn_${button}_cnBytes")
endforeach()
