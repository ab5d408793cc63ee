<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Form2</name>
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
        <source>Controller</source>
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
</context>
<context>
    <name>frmLive</name>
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
</context>
<context>
    <name>korva::Form2</name>
    <message>
        <source>Key: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
