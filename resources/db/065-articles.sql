-- Articles shown as pages of the images folder, and the welcome page's picture.
--
-- A frmDocViewerHTML row names its page in BODY; its SUMMARY shows above the page.

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES

(87, 800, 810, 6, 'The Dispute Cycle, Step by Step', 'frmDocViewerHTML', 'TREENODE', 'TVImage=tvPage.png', 1,
'How a dispute moves from the first letter to its resolution, and what the bureau must do at each step.',
'DisputeCycle.html'),

(93, 800, 810, 7, 'Sending Your Letters', 'frmDocViewerHTML', 'TREENODE', 'TVImage=tvPage.png', 1,
'Certified mail, copies and enclosures: how to send a dispute you can prove later.',
'SendingLetters.html');

UPDATE DOCUMENT SET INFO = 'Image=WelcomeShield.png' WHERE DOCUMENTID = 1;
UPDATE DOCUMENT SET INFO = 'TVImage=tvPage.png,Image=WelcomeShield.png' WHERE DOCUMENTID = 11;

UPDATE DOCUMENT SET BODY = 'Articles

- Reading Your Credit Report
- How Long Items Stay on Your Report
- Dealing with Debt Collectors
- Building Positive Credit
- Identity Theft
- The Dispute Cycle, Step by Step
- Sending Your Letters'
WHERE DOCUMENTID = 81;
