-- Makes an Ardour session with one stereo track through one LXVST plug-in and
-- sets the plug-in's parameters, found by the labels the plug-in gives.
-- Environment: SESS_DIR, SESS_NAME, PLUGIN, PARAMS ("label=value;...", values
-- normalised 0..1).
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(os.getenv("SESS_DIR"), os.getenv("SESS_NAME"), 48000), "create_session failed")
local track = Session:new_audio_track(2, 2, nil, 1, "T", -1, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, os.getenv("PLUGIN"), ARDOUR.PluginType.LXVST, "")
assert(not proc:isnil(), "plug-in not found: scan it first and set LXVST_PATH")
-- Two channels through the plug-in: its first two inputs and outputs.
track:set_strict_io(true)
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in does not fit the track")
local want = {}
for k, v in string.gmatch(os.getenv("PARAMS") or "", "([^=;]+)=([^;]+)") do want[k] = tonumber(v) end
local plugin = proc:to_insert():plugin(0)
local set = 0
for i = 0, plugin:parameter_count() - 1 do
  local _, t = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  local value = want[t[2].label]
  if value then
    assert(ARDOUR.LuaAPI.set_processor_param(proc, i, value), "cannot set " .. t[2].label)
    set = set + 1
  end
end
local count = 0
for _ in pairs(want) do count = count + 1 end
assert(set == count, "found " .. set .. " of " .. count .. " parameters")
Session:save_state("", false, false, false, false, false)
close_session()
