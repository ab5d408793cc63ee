<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>korva::app::App</name>
    <message>
        <source>Program folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not copied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::Form1</name>
    <message>
        <source>Picture not saved: File Name &quot;%1&quot; %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command %1 not sent: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (&quot;%1&quot; is not in the list)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped in the delay of row %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop to %1 is not a row of the table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion command file not loaded.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion command file not saved.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture not saved to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name &quot;%1&quot; %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image quality not set.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera did not fire: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live view not started: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped in the shoot delay</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::Form2</name>
    <message>
        <source>Key: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause on a flagged frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name from Label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On Each Test Shot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit the screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The size of the whole window, kept for the next start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 switches live view on and off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hold %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys: %1 START   %2 Test Shot   %3 Stop for Animation   %4 Live View on/off   hold %5 or %6 to turn the table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller&apos;s model, as it reports it (0404, or 1200 for Gyra-D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A setting the controller reports (the discovery read-back of 16418)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A setting the controller reports (the discovery read-back of 16417)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures that still fit on the camera&apos;s memory card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera&apos;s settings as four numbers: image quality, drive mode, white balance and bracketing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whether the camera answered the last release</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The code of the camera&apos;s last event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A picture has been announced and is being transferred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live view is on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The version of the camera component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every picture from now on is stored cut to the rectangle drawn over the preview (&quot;Crop Image&quot;). Drag a new one to change it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop %1 × %2 px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every picture of this run will be cut to %1 × %2 px, %3 % of the picture.
Yes: cut them. No: store whole pictures. Cancel: do not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turntable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files and Numbering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Shots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name from Label: no picture to read; take a test shot first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label not read: the test shot %1 is no picture that can be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No label could be read in the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No label could be read in the picture: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label not taken: File Name &quot;%1&quot; %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label &quot;%1&quot; (%2): File Name set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not read.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is refused:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 refused, no preset applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; no preset in the catalogue for it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset &quot;%1&quot; not read.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; preset &quot;%1&quot; not read (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 refused, nothing of it applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 not loaded: the camera is not on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 not loaded: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; preset &quot;%1&quot; applied:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Folder %1 not found.
Use Root/Drive/Folder Button to Select Test Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Folder %1 not found.
Select Image Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom not set: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings slot &quot;%1&quot; may not hold a folder or &quot;..&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings not saved.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings not read.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 names folders that are not here; choose them again:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings read to line %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No valid turntable step for %1 shots over %2 Deg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::Form5</name>
    <message>
        <source>The camera does not offer %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 failed: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the camera&apos;s %2 cannot be shown: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the camera reported %2 %3, which the list does not have; nothing was sent back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its aperture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its shutter time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its ISO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>aperture, shutter time and ISO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>picture styles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>picture-style contrast, sharpness, saturation or colour tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a white-balance shift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>aperture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>shutter time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>picture style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: nothing was sent, the %2 shows no value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the shutter time shows no value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the longest time a test shot ends by itself (&quot;%2&quot; would stay open)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the shortest time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: nothing was sent, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is too large; nothing was sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White-balance shift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a file name without &quot;/&quot;, &quot;\&quot; or &quot;..&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Parameters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::Rotation</name>
    <message>
        <source>Export Spin…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 frames: the window holds %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only %1 of %2 frames found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame %1 holds no picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the first picture of the sequence in the main window&apos;s list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a numbered picture of the sequence in the main window&apos;s list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>draw the crop rectangle over the main window&apos;s preview first</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::RunRecorder</name>
    <message>
        <source>%1

Start a fresh run instead?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 in the run, %3 in the window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>turntable model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>steps per turn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is of another run: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unfinished run of %1 was shot with other settings than the window&apos;s:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set them back to resume it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume the run at frame %1 of %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the run goes on from the first exposure of its position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the run goes on from there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table&apos;s last move was not acknowledged, so its position is not known: turn the object back to its start mark first. The table is then turned to frame %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller has been found anew since, so its position is not known: turn the object back to its start mark first. The table is then turned to frame %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run resumed at frame %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run record not written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume the run at row %1, frame %2 of %3?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table was turned for another row, so its position is not known: turn the object back to its start mark first. The table is then turned to frame %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run resumed at row %1, frame %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::SelectFile</name>
    <message>
        <source>Picture cropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not cropped: no crop rectangle has been drawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not cropped: no picture on display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not cropped: the crop rectangle lies outside the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not cropped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::SpinExportDialog</name>
    <message>
        <source>Whole picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square about the axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Counter-clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centre on the axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the shadow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Spin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Long edge (pixels)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPEG quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WebP long edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WebP frame time (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turntable turns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate (picture or folder)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Margin (percent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load the frames in the spin preview first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 frames to export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the folder to export into</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting %1 frames…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not exported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 frames to export; the first as cut out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported %1 frames to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled: nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video (MP4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video frames a second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video loops</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::ViewSettings</name>
    <message>
        <source>The view settings could not be kept in %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::frmHistogram</name>
    <message>
        <source>Histogram not drawn: choose a Histogram Type and Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hot spots: %1 not written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hot-spot value &quot;%1&quot; is not a whole number; nothing was painted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Histogram: %1 is missing or cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Histogram: the main window shows no picture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::frmLive</name>
    <message>
        <source>View Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Magnifier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Near</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Far</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The size of the live view, kept for the next start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1×</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click the picture to choose the point to magnify about; a right click shows the whole picture again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small steps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium steps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large steps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch live view on to focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1× about %2 %, %3 % of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One step of the focus motor towards the near end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One step of the focus motor towards the far end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This camera cannot drive its focus from the computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera to focus: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus: a step nearer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus: a step farther</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live view not started: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>korva::ui::frmMain</name>
    <message>
        <source>Histogram: %1 not written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Histogram: %1 is missing or cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Histogram: %1 cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Histogram: %1 is %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
