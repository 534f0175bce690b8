/*
 * Gives each of the 18 section panels a type of its own while they share all behaviour. The
 * template parameter only picks which entry of PanelTables::panels() the SectionPanel base is
 * built from. The aliases name those types by their table class names.
 */
#pragma once

#include "pages/SectionPanel.h"

// The 18 section panel classes: one panel class, told apart by the table it is built from.
template <PanelTables::Index index>
class SectionPanelOf final : public SectionPanel
{
public:
    // The table entry is a static, so the base's reference to it outlives the panel.
    explicit SectionPanelOf (MidiCntrState* state) : SectionPanel (state, PanelTables::panels()[index]) {}
};

using Grp_Amp = SectionPanelOf<PanelTables::amp>;
using Grp_Contr = SectionPanelOf<PanelTables::contr>;
using Grp_Delay = SectionPanelOf<PanelTables::delay>;
using Grp_Dist = SectionPanelOf<PanelTables::dist>;
using Grp_Env3 = SectionPanelOf<PanelTables::env3>;
using Grp_Ext_In = SectionPanelOf<PanelTables::extIn>;
using Grp_Feedb = SectionPanelOf<PanelTables::feedb>;
using Grp_HP_Flt = SectionPanelOf<PanelTables::hpFlt>;
using Grp_KeyMode = SectionPanelOf<PanelTables::keyMode>;
using Grp_LFO = SectionPanelOf<PanelTables::lfo>;
using Grp_LowPassFlt = SectionPanelOf<PanelTables::lowPassFlt>;
using Grp_Mod = SectionPanelOf<PanelTables::mod>;
using Grp_Noise = SectionPanelOf<PanelTables::noise>;
using Grp_Osc = SectionPanelOf<PanelTables::osc>;
using Grp_Osc3_4_Mods = SectionPanelOf<PanelTables::osc34Mods>;
using Grp_Out_Hack = SectionPanelOf<PanelTables::outHack>;
using Grp_Out = SectionPanelOf<PanelTables::out>;
using Grp_Seq = SectionPanelOf<PanelTables::seq>;
