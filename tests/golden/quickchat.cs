// Generated from quickchats.txt by Tolvane v3

// Header configuration for the quickchat script.
//
// Tolvane copies this file, line by line and unchanged, into
// scripts\quickchat.cs, after the line that says where the script was
// generated from and before the quickchat assignments $qcT[...] and
// $qcW[...]. Put here the script text that must come before them: the
// key bindings that call up quickchats by number, settings the host
// program reads, or helper functions. Nothing in this file is checked.
//
// As shipped it holds only these comments, so the generated script holds
// the assignments alone.
$qcT[0]="Hi"; $qcW[0]="Hello, everyone.";
$qcT[1]="Bye"; $qcW[1]="Goodbye, and thanks for the game!";
$qcT[2]="GG"; $qcW[2]="Good game!";
$qcT[4]="Welcome"; $qcW[4]="Welcome to the server.";
$qcT[20]="Attack"; $qcW[20]="Attack the enemy base!";
$qcT[21]="Defend"; $qcW[21]="Defend our base!";
$qcT[22]="Regroup"; $qcW[22]="Regroup at the flag.";
$qcT[25]="Need help"; $qcW[25]="I need help here!";
$qcT[26]="On my way"; $qcW[26]="On my way.";
$qcT[171]="Yes"; $qcW[171]="Yes.";
$qcT[172]="No"; $qcW[172]="No.";
$qcT[173]="Thanks"; $qcW[173]="Thanks!";
$qcT[174]="Sorry"; $qcW[174]="Sorry, my mistake.";
$qcT[175]="Wait"; $qcW[175]="Wait for me.";
